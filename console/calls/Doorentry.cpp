/*
 * Keeps a name and an entry code for each door and moves them to and from a settings section.
 * Doors count from 0 in the code but from 1 in the keys and default codes, so door 0 is stored
 * under "Door 1 Name".
 */
#include "console/calls/Doorentry.h"

#include "console/settings/SectionValues.h"

#include <memory>

namespace {

QString NameKey(int door) {
    return QStringLiteral("Door %1 Name").arg(door + 1);
}

QString CodeKey(int door) {
    return QStringLiteral("Door %1 Entry Code").arg(door + 1);
}

} // namespace

void TDoorEntry::SetDefaults() {
    for (int door = 0; door < DoorCount; ++door)
        m_Doors[static_cast<std::size_t>(door)] = {QString(), QString::number(door + 1)};
}

void TDoorEntry::SetName(int door, const QString &name) {
    if (Valid(door))
        m_Doors[static_cast<std::size_t>(door)].Name = name;
}

QString TDoorEntry::GetName(int door) const {
    return Valid(door) ? m_Doors[static_cast<std::size_t>(door)].Name : QString();
}

void TDoorEntry::SetEntryCode(int door, const QString &code) {
    if (Valid(door))
        m_Doors[static_cast<std::size_t>(door)].EntryCode = code;
}

QString TDoorEntry::GetEntryCode(int door) const {
    return Valid(door) ? m_Doors[static_cast<std::size_t>(door)].EntryCode : QString();
}

void TDoorEntry::Load(const TStringList *section) {
    SetDefaults();
    for (int door = 0; door < DoorCount; ++door) {
        SetName(door, ReadStringValue(section, NameKey(door), QString()));
        // The fallback is empty text and not the default code, so a missing key replaces the "1"
        // or "2" that SetDefaults has just put there.
        SetEntryCode(door, ReadStringValue(section, CodeKey(door), QString()));
    }
}

void TDoorEntry::Save(TStringList *section) const {
    if (!section)
        return;
    section->Clear();
    for (int door = 0; door < DoorCount; ++door) {
        WriteStringValue(section, NameKey(door), GetName(door));
        WriteStringValue(section, CodeKey(door), GetEntryCode(door));
    }
}

TDoorEntry *GetDoorEntry() {
    // Only the holder is const: callers may change the doors through the pointer, but must not
    // delete it.
    static const std::unique_ptr<TDoorEntry> doors = std::make_unique<TDoorEntry>();
    return doors.get();
}
