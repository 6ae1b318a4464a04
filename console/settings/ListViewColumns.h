#pragma once
// The options dialog's column fitting for its list views, as a pure rule over widths.
#include <vector>

// New column widths for a view of `viewWidth` pixels. A width of 0 or below is automatic and counts
// with its caption's pixel width plus 12 x the font scale. When the columns fill the view nothing
// changes; when they fall short, every column of width 0 or more grows in proportion to its width;
// when they are too wide, each such column gets the room left by the automatic ones, shared evenly.
std::vector<int> FitListViewColumns(const std::vector<int> &widths, const std::vector<int> &captionWidths,
                                    double fontScale, int viewWidth);
