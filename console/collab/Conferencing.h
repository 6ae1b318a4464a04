#pragma once
// The names of the two conference rooms (profile section "Conferencing"). A room's name is also its
// conference's id at the phone system.
#include "platform/StringList.h"

#include <QString>
#include <array>

class TConferencing {
public:
    static constexpr int RoomCount = 2;

    void Reset();
    // Index 0 (room 1) or 1 (room 2); any other index is ignored or gives empty text.
    void SetRoomName(int index, const QString &name);
    QString GetRoomName(int index) const;
    // The first room whose name equals the text exactly; -1 when neither does.
    int FindRoom(const QString &name) const;

    // Reset first, so a missing key reads as empty text.
    void Load(const TStringList *section);
    // Clears the section, then "Conference Room 1 Name" and "Conference Room 2 Name".
    void Save(TStringList *section) const;

private:
    std::array<QString, RoomCount> m_RoomNames;
};

// The one instance, made with both names empty on the first call.
TConferencing *ConferencingSettings();
