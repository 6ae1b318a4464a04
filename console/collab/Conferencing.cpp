/*
 * Holds the conference room names in a fixed array and moves them between memory and a settings
 * section. Load and Save build their keys through the same RoomKey, so what one writes the other
 * finds.
 */
#include "console/collab/Conferencing.h"

#include "console/settings/SectionValues.h"

#include <memory>

namespace {

QString RoomKey(int index) {
    // Keys count from 1 while indexes count from 0: index 1 gives "Conference Room 2 Name".
    return QStringLiteral("Conference Room %1 Name").arg(index + 1);
}

} // namespace

void TConferencing::Reset() {
    for (QString &name : m_RoomNames)
        name.clear();
}

void TConferencing::SetRoomName(int index, const QString &name) {
    if (index >= 0 && index < RoomCount)
        m_RoomNames[static_cast<std::size_t>(index)] = name;
}

QString TConferencing::GetRoomName(int index) const {
    return index >= 0 && index < RoomCount ? m_RoomNames[static_cast<std::size_t>(index)] : QString();
}

int TConferencing::FindRoom(const QString &name) const {
    // An empty name is compared like any other, so it matches the first room that has no name.
    for (int i = 0; i < RoomCount; ++i)
        if (m_RoomNames[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

void TConferencing::Load(const TStringList *section) {
    Reset();
    for (int i = 0; i < RoomCount; ++i)
        m_RoomNames[static_cast<std::size_t>(i)] = ReadStringValue(section, RoomKey(i), QString());
}

void TConferencing::Save(TStringList *section) const {
    if (section == nullptr)
        return;
    section->Clear();
    for (int i = 0; i < RoomCount; ++i)
        WriteStringValue(section, RoomKey(i), m_RoomNames[static_cast<std::size_t>(i)]);
}

TConferencing *ConferencingSettings() {
    // Created on the first call and owned by the static pointer, so callers must not delete the
    // result.
    static const std::unique_ptr<TConferencing> instance = std::make_unique<TConferencing>();
    return instance.get();
}
