#pragma once
// The two door relays the operator can pulse to open a door (profile section "Door Entry"). A door is
// usable when both its name and its entry code are set. One object for the run, built on first use.
#include "platform/StringList.h"

#include <QString>

#include <array>

struct DoorConfig_t {
    QString Name;
    // The relay argument of TTelephonyEngine::PulseRelay.
    QString EntryCode;
};

class TDoorEntry {
public:
    static constexpr int DoorCount = 2;

    TDoorEntry() { SetDefaults(); }

    // Both names empty, entry codes "1" and "2".
    void SetDefaults();

    // Doors 0 and 1; setters ignore other numbers, getters give empty text for them.
    void SetName(int door, const QString &name);
    QString GetName(int door) const;
    void SetEntryCode(int door, const QString &code);
    QString GetEntryCode(int door) const;
    bool IsUsable(int door) const { return !GetName(door).isEmpty() && !GetEntryCode(door).isEmpty(); }

    // Defaults first; a missing key reads empty, so that door is unusable.
    void Load(const TStringList *section);
    // Clears the section and writes door 1, then door 2; a null section writes nothing.
    void Save(TStringList *section) const;

private:
    static bool Valid(int door) { return door >= 0 && door < DoorCount; }
    std::array<DoorConfig_t, DoorCount> m_Doors;
};

// The program's door entry, built with its defaults on first use and freed at program end.
TDoorEntry *GetDoorEntry();
