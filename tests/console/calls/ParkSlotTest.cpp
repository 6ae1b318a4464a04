/*
 * Checks a park of call slots: reading the slot IDs from a settings section or a settings list,
 * writing them back, and parking and freeing calls. Load and Assign both replace the IDs, but a
 * parked call belongs to its slot ID and not to the position, so it moves with the ID and is lost
 * when a new configuration drops it. Slots are addressed by position from 0, while the keys in the
 * section count from 1.
 */
#include "console/calls/Parkslot.h"
#include "console/calls/Parkslotsettingslist.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<QString> IDs(const TParkSlot &park) {
    std::vector<QString> ids;
    ids.reserve(static_cast<std::size_t>(park.Count()));
    for (int i = 0; i < park.Count(); ++i)
        ids.push_back(park.GetSlotID(i));
    return ids;
}

// The list lives only for this call, so what the park reports afterwards cannot depend on it.
void AssignIDs(TParkSlot &park, const std::vector<const char *> &ids) {
    TParkSlotSettingsList list;
    for (const char *id : ids)
        list.Add(new TParkSlotSettingsListEntry(Q(id), 0));
    park.Assign(&list);
}

TEST(ParkSlotTest, LoadStopsAtTheFirstMissingKeyAndSaveWritesWhatWasLoaded) {
    TStringList section;
    section.Add(Q("Park Slot 1 ID=701"));
    section.Add(Q("Park Slot 2 ID=702"));
    section.Add(Q("Park Slot 4 ID=704"));
    TParkSlot park;
    park.Load(&section);
    // Keys are read upward from 1 and key 3 is missing, so reading ends there and 704 is never
    // reached.
    EXPECT_EQ(IDs(park), (std::vector<QString>{Q("701"), Q("702")}));
    EXPECT_EQ(park.GetFreeSlotCount(), 2);
    TStringList saved;
    saved.Add(Q("Stale=1"));
    park.Save(&saved);
    // Save replaces the content of the section, which is why the stale line is gone.
    EXPECT_EQ(saved.ToQStringList(), (QStringList{Q("Park Slot 1 ID=701"), Q("Park Slot 2 ID=702")}));

    // An empty key ends the park as well; no section means no park.
    section.SetStrings(1, Q("Park Slot 2 ID="));
    park.Load(&section);
    EXPECT_EQ(park.Count(), 1);
    park.Load(nullptr);
    EXPECT_EQ(park.Count(), 0);
    park.Save(&saved);
    EXPECT_EQ(saved.Count(), 0);
}

TEST(ParkSlotTest, ParkAndUnpark) {
    TParkSlot park;
    AssignIDs(park, {"701", "702"});
    // The result counts what changed: 0 for a slot that was already free, 1 for one that was freed
    // or filled.
    EXPECT_EQ(park.SetUnParked(0), 0);
    EXPECT_EQ(park.SetParked(1, Q("note"), Q("0301234")), 1);
    EXPECT_TRUE(park.IsSlotParked(1));
    EXPECT_EQ(park.GetParkedTag(1), Q("note"));
    EXPECT_EQ(park.GetParkedCaller(1), Q("0301234"));
    EXPECT_EQ(park.GetParkedSlotCount(), 1);
    EXPECT_EQ(park.GetFreeSlotCount(), 1);
    // Unparking by ID finds 702 at position 1. It clears the tag and the caller but keeps the slot
    // ID, and a second attempt returns 0.
    EXPECT_EQ(park.SetUnParked(Q("702")), 1);
    EXPECT_EQ(park.GetSlotID(1), Q("702"));
    EXPECT_TRUE(park.IsSlotFree(1));
    EXPECT_TRUE(park.GetParkedCaller(1).isEmpty());
    EXPECT_TRUE(park.GetParkedTag(1).isEmpty());
    EXPECT_EQ(park.SetUnParked(Q("702")), 0);
}

TEST(ParkSlotTest, InvalidPositionsAndExactLookup) {
    TParkSlot park;
    AssignIDs(park, {"Desk", "702"});
    // With two slots, -1 and 2 lie just outside the park, and 16 is one past the largest park.
    for (int index : {-1, 2, 16}) {
        EXPECT_TRUE(park.GetSlotID(index).isEmpty()) << index;
        EXPECT_TRUE(park.GetParkedTag(index).isEmpty()) << index;
        EXPECT_TRUE(park.GetParkedCaller(index).isEmpty()) << index;
        // An invalid position reads as free, so IsSlotFree alone does not prove that a slot
        // exists; SetParked still refuses it with 0.
        EXPECT_TRUE(park.IsSlotFree(index)) << index;
        EXPECT_FALSE(park.IsSlotParked(index)) << index;
        EXPECT_EQ(park.SetParked(index, Q("t"), Q("c")), 0) << index;
        EXPECT_EQ(park.SetUnParked(index), 0) << index;
    }
    EXPECT_EQ(park.GetParkedSlotCount(), 0);
    EXPECT_EQ(park.FindSlot(Q("Desk")), 0);
    EXPECT_EQ(park.FindSlot(Q("desk")), -1);
    // A lookup needs the whole ID in the same case, so the beginning of 702 finds nothing.
    EXPECT_EQ(park.FindSlot(Q("70")), -1);
    EXPECT_EQ(park.SetUnParked(Q("unknown")), 0);
}

TEST(ParkSlotTest, ParkedStateFollowsItsSlotID) {
    TParkSlot park;
    AssignIDs(park, {"701", "702", "703"});
    park.SetParked(0, Q("first"), Q("201"));
    park.SetParked(2, Q("third"), Q("203"));

    // 701 moves to position 1, 703 is gone, position 0 now carries a new ID.
    AssignIDs(park, {"709", "701", "702"});
    EXPECT_TRUE(park.IsSlotFree(0));
    EXPECT_TRUE(park.IsSlotParked(1));
    EXPECT_EQ(park.GetParkedTag(1), Q("first"));
    EXPECT_EQ(park.GetParkedCaller(1), Q("201"));
    EXPECT_TRUE(park.IsSlotFree(2));
    // Of the two parked calls only that of 701 is left, because 703 is no longer in the list.
    EXPECT_EQ(park.GetParkedSlotCount(), 1);

    // A dropped ID that comes back later starts free: its parked call was dropped with it.
    AssignIDs(park, {"703", "701"});
    EXPECT_TRUE(park.IsSlotFree(0));
    EXPECT_EQ(park.GetParkedTag(1), Q("first"));

    // A profile load keeps it the same way.
    TStringList section;
    section.Add(Q("Park Slot 1 ID=701"));
    park.Load(&section);
    EXPECT_EQ(park.GetParkedCaller(0), Q("201"));

    // Clear alone keeps the parked call for the next configuration.
    park.Clear();
    EXPECT_EQ(park.Count(), 0);
    // The count goes over the present slots, so it is 0 here even though the call of 701 is still
    // remembered.
    EXPECT_EQ(park.GetParkedSlotCount(), 0);
    park.Load(&section);
    EXPECT_TRUE(park.IsSlotParked(0));
}

TEST(ParkSlotTest, AssignTakesAtMostSixteen) {
    TParkSlot park;
    TParkSlotSettingsList list;
    // The IDs run from 700 to 716. Sixteen fit, so the last one kept is 715 at position 15 and 716
    // is left out.
    for (int i = 0; i < 17; ++i)
        list.Add(new TParkSlotSettingsListEntry(QString::number(700 + i), 0));
    park.Assign(&list);
    EXPECT_EQ(park.Count(), 16);
    EXPECT_EQ(park.GetSlotID(15), Q("715"));
    park.Assign(nullptr);
    EXPECT_EQ(park.Count(), 0);
}

} // namespace
