/*
 * Holds a fixed array of slots, of which the first m_Count are in use, and ties a parked call to
 * its slot ID instead of its position. Assign gathers IDs from the options list and Load from a
 * profile section; both pass them to Configure, which rebuilds the array and puts parked calls
 * back by ID. The getters check the position first, so one at or past the count reads as an empty,
 * free slot.
 */
#include "console/calls/Parkslot.h"

#include "console/calls/Parkslotsettingslist.h"
#include "console/settings/SectionValues.h"

#include <algorithm>
#include <vector>

TParkSlot *gp_ParkSlot = nullptr;

namespace {

QString SlotKey(int position) {
    return QStringLiteral("Park Slot %1 ID").arg(position + 1);
}

} // namespace

// Parked entries stay in the array although the count of 0 hides them from the getters and
// FindSlot; the next Configure still finds them there.
void TParkSlot::Clear() {
    m_Count = 0;
    for (ParkSlotInfo_t &slot : m_Slots)
        if (!slot.Parked)
            slot = ParkSlotInfo_t();
}

QString TParkSlot::GetSlotID(int index) const {
    return Valid(index) ? m_Slots[static_cast<std::size_t>(index)].SlotID : QString();
}

QString TParkSlot::GetParkedTag(int index) const {
    return IsSlotParked(index) ? m_Slots[static_cast<std::size_t>(index)].Tag : QString();
}

QString TParkSlot::GetParkedCaller(int index) const {
    return IsSlotParked(index) ? m_Slots[static_cast<std::size_t>(index)].Caller : QString();
}

bool TParkSlot::IsSlotFree(int index) const {
    return !IsSlotParked(index);
}

bool TParkSlot::IsSlotParked(int index) const {
    return Valid(index) && m_Slots[static_cast<std::size_t>(index)].Parked;
}

int TParkSlot::GetFreeSlotCount() const {
    return m_Count - GetParkedSlotCount();
}

int TParkSlot::GetParkedSlotCount() const {
    int parked = 0;
    for (int i = 0; i < m_Count; ++i)
        if (IsSlotParked(i))
            ++parked;
    return parked;
}

int TParkSlot::SetParked(int index, const QString &tag, const QString &caller) {
    if (!Valid(index))
        return 0;
    ParkSlotInfo_t &slot = m_Slots[static_cast<std::size_t>(index)];
    slot.Parked = true;
    slot.Tag = tag;
    slot.Caller = caller;
    return 1;
}

int TParkSlot::SetUnParked(int index) {
    if (!IsSlotParked(index))
        return 0;
    ParkSlotInfo_t &slot = m_Slots[static_cast<std::size_t>(index)];
    slot.Parked = false;
    slot.Tag.clear();
    slot.Caller.clear();
    return 1;
}

int TParkSlot::SetUnParked(const QString &slotID) {
    // An unknown ID becomes position -1, which the other overload turns down with 0.
    return SetUnParked(FindSlot(slotID));
}

int TParkSlot::FindSlot(const QString &slotID) const {
    for (int i = 0; i < m_Count; ++i)
        if (m_Slots[static_cast<std::size_t>(i)].SlotID == slotID)
            return i;
    return -1;
}

void TParkSlot::Configure(const std::array<QString, MaxSlots> &ids, int count) {
    Clear();
    std::vector<ParkSlotInfo_t> parked;
    // The whole array is scanned, not just the first m_Count, because Clear has just set the count
    // to 0.
    for (const ParkSlotInfo_t &slot : m_Slots)
        if (slot.Parked)
            parked.push_back(slot);
    m_Slots.fill(ParkSlotInfo_t());
    m_Count = std::clamp(count, 0, MaxSlots);
    for (int i = 0; i < m_Count; ++i)
        m_Slots[static_cast<std::size_t>(i)].SlotID = ids[static_cast<std::size_t>(i)];
    // With IDs 71 and 72, a call parked on 72 and the new IDs 72 and 73, the call moves from
    // position 1 to 0. The free test lets the first of two calls with the same ID keep the place.
    for (const ParkSlotInfo_t &call : parked) {
        const int position = FindSlot(call.SlotID);
        if (position >= 0 && IsSlotFree(position))
            SetParked(position, call.Tag, call.Caller);
    }
}

void TParkSlot::Assign(const TParkSlotSettingsList *list) {
    std::array<QString, MaxSlots> ids;
    // A null list counts as no slots: Configure still runs and drops the parked calls.
    const int count = list ? std::min(list->Count(), MaxSlots) : 0;
    for (int i = 0; i < count; ++i)
        ids[static_cast<std::size_t>(i)] = list->GetItem(i)->SlotID;
    Configure(ids, count);
}

void TParkSlot::Load(const TStringList *section) {
    std::array<QString, MaxSlots> ids;
    int count = 0;
    while (count < MaxSlots) {
        const QString id = ReadStringValue(section, SlotKey(count), QString());
        // With keys for 1, 2 and 4 but not 3, two slots are loaded.
        if (id.isEmpty())
            break;
        ids[static_cast<std::size_t>(count++)] = id;
    }
    Configure(ids, count);
}

void TParkSlot::Save(TStringList *section) const {
    if (!section)
        return;
    section->Clear();
    for (int i = 0; i < m_Count; ++i)
        WriteStringValue(section, SlotKey(i), GetSlotID(i));
}
