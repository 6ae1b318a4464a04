/*
 * Turns a slot count, a width and a language code into the button grid and panel height.
 */
#include "console/mainform/parkslots/ParkSlotRules.h"

#include <algorithm>
#include <cmath>

int GetParkSlotButtonWidth(const QString &languageCode) {
    if (languageCode == QLatin1String("rus"))
        return 275;
    if (languageCode == QLatin1String("esn"))
        return 240;
    return 175;
}

TGrid ComputeParkSlotGrid(int count, int clientWidth, int buttonWidth) {
    if (count <= 0 || clientWidth <= 0 || buttonWidth <= 0)
        return {};
    const int columns = clientWidth / buttonWidth;
    if (columns >= count)
        return {1, count};
    if (columns == 0)
        return {count, 1};
    // Rounded up so that a part-filled row counts: 7 slots in 3 columns give (7 + 2) / 3 = 3 rows.
    return {(count + columns - 1) / columns, columns};
}

int GetParkSlotPanelHeight(int rows, int buttonHeight) {
    return rows <= 0 ? 0 : rows * buttonHeight + 10;
}
