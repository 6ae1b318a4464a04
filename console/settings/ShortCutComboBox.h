#pragma once
// The shortcut chooser of the entry dialogs: a drop-down list of the key mapping's shortcut texts.
#include "console/settings/ShortCutText.h"

class QComboBox;

// Fills the combo with the selectable shortcut texts and selects the text of the shortcut. A
// shortcut the list does not offer is added at the end, so that OK never loses it.
void FillShortCutComboBox(QComboBox *combo, TShortCut selected);
// The shortcut of the combo's text (0 for none).
TShortCut ShortCutComboBoxValue(const QComboBox *combo);
