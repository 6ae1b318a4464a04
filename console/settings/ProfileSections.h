#pragma once
// The ten settings sections of a profile, in file order, each a list of Name=Value lines. The record
// owns its lists; a profile that fills the record replaces (and frees) the lists it held.
#include "platform/StringList.h"

#include <QString>
#include <array>
#include <memory>

struct TProfileSections {
    enum Index {
        TemplateSettings,
        KeyMode,
        QueueMode,
        BLFGroups,
        ParkSlots,
        DoorEntry,
        Conferencing,
        Directories,
        KeyboardMapping,
        VoicemailTransfer,
        Count
    };

    // "Template Settings" ... "Voicemail Transfer".
    static QString SectionName(int index);

    // Null until a profile filled the record.
    TStringList *List(int index) const {
        return index >= 0 && index < Count ? Lists[static_cast<std::size_t>(index)].get() : nullptr;
    }
    // Frees the ten lists and puts new, empty ones in their place.
    void Renew();

    std::array<std::unique_ptr<TStringList>, Count> Lists;
};
