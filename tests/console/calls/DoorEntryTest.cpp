// The door-entry settings and the absence-message texts.
#include "console/calls/Doorentry.h"
#include "console/calls/Absentmessages.h"
#include "engine/Lang.h"
#include "platform/Component.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/TestText.h"

TEST(DoorEntry, FreshLoadedSavedAndOutOfRange) {
    TDoorEntry doors;
    // Doors are counted from 0 in the calls but from 1 in the keys. A fresh object already has the
    // codes 1 and 2, yet without a name a door is not usable.
    EXPECT_EQ(doors.GetName(0), QString());
    EXPECT_EQ(doors.GetEntryCode(0), Q("1"));
    EXPECT_EQ(doors.GetEntryCode(1), Q("2"));
    EXPECT_FALSE(doors.IsUsable(0));

    TStringList section;
    section.Add(Q("Door 1 Name=Front"));
    section.Add(Q("Door 1 Entry Code=5"));
    section.Add(Q("Door 2 Name=Yard"));
    // Loading replaces the defaults as well: door 2 has no code key, so its code becomes empty
    // instead of staying 2.
    doors.Load(&section);
    EXPECT_EQ(doors.GetName(0), Q("Front"));
    EXPECT_EQ(doors.GetEntryCode(0), Q("5"));
    EXPECT_TRUE(doors.IsUsable(0));
    // A missing key reads empty: door 2 has no code and is not usable.
    EXPECT_EQ(doors.GetEntryCode(1), QString());
    EXPECT_FALSE(doors.IsUsable(1));

    TStringList saved;
    saved.Add(Q("Stale=1"));
    // Saving replaces the whole section, so the stale line goes. Empty values are written too,
    // which keeps four lines in a fixed order.
    doors.Save(&saved);
    EXPECT_EQ(saved.ToQStringList(), (QStringList{Q("Door 1 Name=Front"), Q("Door 1 Entry Code=5"),
                                                  Q("Door 2 Name=Yard"), Q("Door 2 Entry Code=")}));
    TDoorEntry again;
    again.Load(&saved);
    EXPECT_EQ(again.GetName(1), Q("Yard"));
    EXPECT_EQ(again.GetEntryCode(0), Q("5"));
    // Must simply return when there is no list to write to.
    doors.Save(nullptr);

    // No section at all: every value empty.
    again.Load(nullptr);
    for (int door : {0, 1}) {
        EXPECT_EQ(again.GetName(door), QString());
        EXPECT_EQ(again.GetEntryCode(door), QString());
    }
    // Doors -1 and 2 are ignored.
    for (int door : {-1, 2}) {
        again.SetName(door, Q("Gate"));
        again.SetEntryCode(door, Q("9"));
        EXPECT_EQ(again.GetName(door), QString()) << door;
        EXPECT_EQ(again.GetEntryCode(door), QString()) << door;
    }
    // Shows that the writes to doors -1 and 2 did not land in a real door.
    EXPECT_EQ(again.GetName(0), QString());
    // Each call must give the same shared object.
    EXPECT_EQ(GetDoorEntry(), GetDoorEntry());
}

class AbsentMessagesTest : public ConsoleTest {
protected:
    // The test points g_Language at an object made under an owner local to its body, so the global
    // is cleared before a later test could use it.
    ~AbsentMessagesTest() override { g_Language = nullptr; }
};

TEST_F(AbsentMessagesTest, PhraseBlankAndTextTranslatedAtEachCall) {
    TAbsentMessages messages;
    // Types 1 to 10 put a phrase before the text, 0 and 11 give the text alone, and numbers
    // outside 0 to 11 give nothing, as does a disabled message.
    const struct {
        bool Enabled;
        int Type;
        const char *Expected;
    } cases[] = {
        {true, 3, "At lunch until 14:00"},
        {true, 1, "On vacation til 14:00"},
        {true, 10, "Back tomorrow 14:00"},
        {true, 11, "14:00"},
        {true, 0, "14:00"},
        {true, 12, ""},
        {true, -1, ""},
        {false, 3, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(messages.FormatAbsentText(c.Enabled, c.Type, Q("14:00")), Q(c.Expected)) << c.Type;

    // A second language file: the next call shows its phrase.
    const QString file = Path(Q("deu.ini"));
    WriteBytes(file, "[Messages]\nAt lunch until=Zu Tisch bis\n");
    TComponent owner(nullptr, Q("AbsentOwner"));
    auto *language = new TLanguage(&owner, Q("ProgramLanguage"));
    language->SetLanguageFile(file);
    // Set after messages was built, so a phrase cached in the constructor would still come out in
    // English.
    g_Language = language;
    EXPECT_EQ(messages.FormatAbsentText(true, 3, Q("14:00")), Q("Zu Tisch bis 14:00"));
    // Type 4 is not in the language file, so its built-in phrase is used.
    EXPECT_EQ(GetAbsentMessages()->FormatAbsentText(true, 4, Q("x")), Q("Meeting until x"));
}
