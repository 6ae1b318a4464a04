#pragma once
// The park-slot panel's arithmetic, as plain functions: the buttons' width, their grid and the
// panel's height.
#include "console/mainform/PanelTypes.h"

#include <QString>

// 275 for "rus", 240 for "esn", else 175.
int GetParkSlotButtonWidth(const QString &languageCode);
TGrid ComputeParkSlotGrid(int count, int clientWidth, int buttonWidth);
// 0 for no rows, else rows x button height + 10.
int GetParkSlotPanelHeight(int rows, int buttonHeight);
