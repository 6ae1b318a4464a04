/*
 * Shows a shortcut as combo text and reads it back, going through TKeyMapping both ways so that
 * the two directions agree.
 */
#include "console/settings/ShortCutComboBox.h"

#include "console/settings/Keymapping.h"
#include "platform/StringList.h"

#include <QComboBox>
#include <QSignalBlocker>

void FillShortCutComboBox(QComboBox *combo, TShortCut selected) {
    if (!combo)
        return;
    // Blocks the combo's signals until return, so clearing and refilling it does not look like a
    // choice.
    const QSignalBlocker blocker(combo);
    TStringList texts;
    GetKeyMapping()->GetShortCutTexts(&texts);
    combo->clear();
    combo->addItems(texts.ToQStringList());
    const QString text = TKeyMapping::ShortCutToText(selected);
    int index = combo->findText(text, Qt::MatchExactly);
    if (index < 0) {
        combo->addItem(text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

TShortCut ShortCutComboBoxValue(const QComboBox *combo) {
    return combo ? TKeyMapping::TextToShortCut(combo->currentText()) : 0;
}
