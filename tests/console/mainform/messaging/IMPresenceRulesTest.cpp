// The presence icons of the lists and of the presence panel, and what the presence menu asks for.
#include "console/mainform/messaging/IMPresenceRules.h"

#include <gtest/gtest.h>

// A state other than 0, negative or positive, gives image 3 before mode and type count. With
// adaptor 2 and state 0 the image is 20 for both modes tried.
TEST(IMPresenceRules, AUsersImageFollowsStateAdaptorModeAndType) {
    struct Case {
        int state, adaptor, mode, type, image;
    };
    // Type matters in mode 3: 0 gives 17, 1 gives 20 and 2 gives 18. Mode 7, which has no image of
    // its own, falls back to 20.
    const Case cases[] = {
        {0, 1, 3, 1, 20},
        {0, 1, 3, 2, 18},
        {0, 1, 0, 0, 17},
        {0, 1, 3, 0, 17},
        {0, 1, 1, 0, 18},
        {0, 1, 1, 1, 18},
        {0, 1, 2, 1, 19},
        {0, 1, 0, 1, 20},
        {0, 1, 0, 2, 20},
        {0, 1, 7, 0, 20},
        // Not connected, and the cloud service, whatever the presence.
        {-1, 1, 0, 0, 3},
        {5, 1, 2, 0, 3},
        {-2, 2, 0, 0, 3},
        {0, 2, 0, 0, 20},
        {0, 2, 2, 0, 20},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PresenceImageIndex(c.state, c.adaptor, c.mode, c.type), c.image)
            << c.state << " " << c.adaptor << " " << c.mode << " " << c.type;
}

// Mode 3 needs the type as well: type 2 shows the same image as mode 1, and type 1 the offline
// one. The hint is looked up from the image index, and an unknown index gives an empty text.
TEST(IMPresenceRules, TheOperatorsImageUsesThePanelsImages) {
    EXPECT_EQ(OwnPresenceImageIndex(0, 0, 0), 21);
    EXPECT_EQ(OwnPresenceImageIndex(0, 1, 0), 22);
    EXPECT_EQ(OwnPresenceImageIndex(0, 3, 2), 22);
    EXPECT_EQ(OwnPresenceImageIndex(0, 2, 0), 23);
    EXPECT_EQ(OwnPresenceImageIndex(0, 3, 1), 24);
    EXPECT_EQ(OwnPresenceImageIndex(-1, 0, 0), 24);
    EXPECT_EQ(OwnPresenceImageIndex(3, 0, 0), 24);
    EXPECT_EQ(OwnPresenceHintKey(21), QStringLiteral("Available"));
    EXPECT_EQ(OwnPresenceHintKey(22), QStringLiteral("Away"));
    EXPECT_EQ(OwnPresenceHintKey(23), QStringLiteral("Do Not Disturb"));
    EXPECT_EQ(OwnPresenceHintKey(24), QStringLiteral("Offline"));
    EXPECT_TRUE(OwnPresenceHintKey(-1).isEmpty());
}

TEST(IMPresenceRules, TheMenuAsksForItsModeOfflineWithTheFlag) {
    struct Case {
        TPresenceItem item;
        int mode, type, flag;
    };
    // Offline is sent as mode 3 with type 1, the pair that OwnPresenceImageIndex maps to 24; type
    // 2 would show as Away.
    const Case cases[] = {{TPresenceItem::Available, 0, 0, 0},
                          {TPresenceItem::Away, 1, 0, 0},
                          {TPresenceItem::Busy, 2, 0, 0},
                          {TPresenceItem::Offline, 3, 1, 0}};
    for (const Case &c : cases) {
        const TPresenceRequest r = PresenceRequestOf(c.item);
        EXPECT_EQ(r.Mode, c.mode);
        EXPECT_EQ(r.Type, c.type);
        EXPECT_EQ(r.Flag, c.flag);
    }
}
