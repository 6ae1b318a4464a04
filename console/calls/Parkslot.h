#pragma once
// Park slots (profile section "Park Slots"): up to sixteen slot IDs of the phone system, each free
// or holding a parked call with its caller and note. The parked state changes only through the
// engine's park-slot events and belongs to the slot ID: reconfiguring the slots gives it back to
// whichever position still carries that ID. GUI thread only.
#include "platform/StringList.h"

#include <QString>

#include <array>

class TParkSlotSettingsList;

struct ParkSlotInfo_t {
    QString SlotID;
    bool Parked = false;
    QString Tag;    // the parked call's note
    QString Caller; // the parked call's calling number
};

class TParkSlot {
public:
    static constexpr int MaxSlots = 16;

    TParkSlot() = default;

    // Count 0; free slots are emptied, parked ones are kept until the next configuration decides.
    void Clear();

    int Count() const { return m_Count; }
    // A position is valid below count. Invalid: empty text, free, not parked.
    QString GetSlotID(int index) const;
    // Empty while the slot is free.
    QString GetParkedTag(int index) const;
    QString GetParkedCaller(int index) const;
    bool IsSlotFree(int index) const;
    bool IsSlotParked(int index) const;
    int GetFreeSlotCount() const;
    int GetParkedSlotCount() const;

    // 1 when done; 0 for an invalid position, which changes nothing.
    int SetParked(int index, const QString &tag, const QString &caller);
    // 1 when the slot was parked (its ID stays); 0 for a free slot or an invalid position.
    int SetUnParked(int index);
    int SetUnParked(const QString &slotID);
    // The first valid position with exactly that ID (case counts); -1 when none.
    int FindSlot(const QString &slotID) const;

    // The entries' IDs in list order (at most sixteen).
    void Assign(const TParkSlotSettingsList *list);
    // "Park Slot N ID" from N = 1 up to the first missing or empty one.
    void Load(const TStringList *section);
    // Clears the section, then one key for each configured slot.
    void Save(TStringList *section) const;

private:
    bool Valid(int index) const { return index >= 0 && index < m_Count; }
    // The new IDs at positions 0.., each parked call back at the first position with its ID; a
    // parked call whose ID is gone is dropped.
    void Configure(const std::array<QString, MaxSlots> &ids, int count);

    int m_Count = 0;
    std::array<ParkSlotInfo_t, MaxSlots> m_Slots;
};

// The main window's instance; null before it is made and after it is gone.
extern TParkSlot *gp_ParkSlot;
