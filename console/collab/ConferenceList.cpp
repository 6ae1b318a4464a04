/*
 * Collects conferences of two kinds in one list and passes calls on to the engine for transfer.
 * Simple conferences come in as reply text that is split into lines and then fields, while power
 * conferences come in as ready values; both end in Append. The list owns its entries, and an
 * entry's address stays the same while others are added or removed. Adding never replaces
 * anything, so a refresh must clear the kind first or its conferences appear twice.
 */
#include "console/collab/ConferenceList.h"

#include "console/collab/Conferencing.h"
#include "engine/Call.h"
#include "platform/StringList.h"
#include "platform/TextEncoding.h"

TConferenceList *gp_ConferenceList = nullptr;

TConferenceList::TConferenceList(TRoomHost roomHost) : m_RoomHost(std::move(roomHost)) {}

void TSimpleConfListEntry::AddCall(TCall *call) const {
    if (call == nullptr || Id().isEmpty())
        return;
    call->TransferToSimpleConference(Id());
}

TPowerConfListEntry::TPowerConfListEntry(int32_t conferenceId, const QString &name, int64_t confGuid,
                                         const QString &host, const QString &description,
                                         int32_t freeChannels, int32_t pendingChannels, int32_t duration,
                                         int32_t delegateCount)
    : TConfListEntry(PowerKind, name, host), m_ConferenceId(conferenceId), m_ConfGuid(confGuid),
      m_Description(description), m_FreeChannels(freeChannels), m_PendingChannels(pendingChannels),
      m_Duration(duration), m_DelegateCount(delegateCount) {}

void TPowerConfListEntry::AddCall(TCall *call, int64_t audioChannelId) const {
    if (call == nullptr)
        return;
    // The conference is named to the engine by its GUID, not by ConferenceId or the name kept as
    // Id.
    call->TransferToEnhancedConference(QString::number(m_ConfGuid), QString::number(audioChannelId));
}

// The list keeps ownership; the pointer is good only until that entry is removed or the list is
// cleared.
TConfListEntry *TConferenceList::GetEntry(int index) const {
    return index >= 0 && index < Count() ? m_Entries[static_cast<std::size_t>(index)].get() : nullptr;
}

void TConferenceList::Clear() {
    while (!m_Entries.empty())
        m_Entries.pop_back();
}

void TConferenceList::ClearSimpleConferences() {
    RemoveKind(TConfListEntry::SimpleKind);
}

void TConferenceList::ClearPowerConferences() {
    RemoveKind(TConfListEntry::PowerKind);
}

void TConferenceList::RemoveKind(int kind) {
    // Goes from back to front, so an erase moves only entries already looked at. The test comes
    // before the decrement, which lets the unsigned index stop after 0: three entries are visited
    // as 2, 1, 0.
    for (std::size_t i = m_Entries.size(); i-- > 0;)
        if (m_Entries[i]->Kind() == kind)
            m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
}

void TConferenceList::AddSimpleConferences(const uint8_t *data, int len) {
    if (data == nullptr || len <= 0)
        return;
    const QString text = Utf16BEToText(data, static_cast<std::size_t>(len), true);
    TStringList lines;
    lines.SetText(text);
    // One slot for each line is the most that can be needed, since a line adds at most one entry.
    m_Entries.reserve(m_Entries.size() + static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i)
        AddSimpleConference(lines[i]);
}

int TConferenceList::AddSimpleConference(const QString &line) {
    TStringList fields;
    // Commas become line breaks so that the string list does the splitting: "600,Sales" gives the
    // fields "600" and "Sales", and only "600" is used. The replacement works on a copy because
    // the line is const.
    fields.SetText(QString(line).replace(QLatin1Char(','), QStringLiteral("\r\n")));
    if (fields.Count() == 0)
        return 0;
    const QString id = fields[0];
    QString host;
    const int room = ConferencingSettings()->FindRoom(id);
    // Both conditions matter: an id that is no room has no index to ask for, and calling an empty
    // std::function would throw. Otherwise the host stays empty.
    if (room >= 0 && m_RoomHost)
        host = m_RoomHost(room);
    return Append(std::make_unique<TSimpleConfListEntry>(id, host));
}

int TConferenceList::AddPowerConference(int32_t conferenceId, const QString &name, int64_t confGuid,
                                        const QString &host, const QString &description, int32_t freeChannels,
                                        int32_t pendingChannels, int32_t duration, int32_t delegateCount) {
    return Append(std::make_unique<TPowerConfListEntry>(conferenceId, name, confGuid, host, description,
                                                        freeChannels, pendingChannels, duration,
                                                        delegateCount));
}

int TConferenceList::Append(std::unique_ptr<TConfListEntry> entry) {
    // Entries go to the end, so the returned index is that of the new entry until an earlier one
    // is removed.
    m_Entries.push_back(std::move(entry));
    return Count() - 1;
}
