/*
 * Decides new column widths in one pass of sums and one of shares, working on a copy so that the
 * caller's widths stay as they were.
 */
#include "console/settings/ListViewColumns.h"

#include <cstddef>

// With widths 100, 300 and 0, a 38 pixel caption and scale 1, the automatic part is 50 and the
// total 450. A view of 550 spreads 100 as 25 and 75, giving 125 and 375.
std::vector<int> FitListViewColumns(const std::vector<int> &widths, const std::vector<int> &captionWidths,
                                    double fontScale, int viewWidth) {
    std::vector<int> result = widths;
    int positive = 0;
    int positiveCount = 0;
    int automatic = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] > 0) {
            positive += widths[i];
            ++positiveCount;
        } else {
            const int caption = i < captionWidths.size() ? captionWidths[i] : 0;
            automatic += caption + static_cast<int>(12 * fontScale);
        }
    }
    const int total = positive + automatic;
    if (total == viewWidth)
        return result;
    if (total < viewWidth) {
        // Without a positive width there is nothing to grow in proportion to.
        if (positive == 0)
            return result;
        for (int &width : result) {
            if (width < 0)
                continue;
            const float factor = static_cast<float>(width) / static_cast<float>(positive);
            // The cast drops fractions, so the columns can end a few pixels short.
            width += static_cast<int>(static_cast<float>(viewWidth - total) * factor);
        }
        return result;
    }
    // Nothing to share among when every column is automatic.
    if (positiveCount == 0)
        return result;
    for (int &width : result)
        if (width >= 0)
            width = (viewWidth - automatic) / positiveCount;
    return result;
}
