#pragma once
// The options dialog's working copy of the park slots: one entry per slot, in slot order, edited by
// the park-slot settings dialog and handed back to the park slots at OK.
#include "console/settings/ShortCutText.h"
#include "platform/OwningList.h"

#include <QString>

class TParkSlotSettingsListEntry {
public:
    TParkSlotSettingsListEntry(const QString &slotID, TShortCut shortCut)
        : SlotID(slotID), ShortCut(shortCut) {}

    QString SlotID;
    TShortCut ShortCut;
};

// Never holds more than sixteen entries when filled by the options dialog.
class TParkSlotSettingsList : public TOwningList<TParkSlotSettingsListEntry> {};
