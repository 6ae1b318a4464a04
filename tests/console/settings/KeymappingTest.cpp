/*
 * Pins down how shortcuts are written, stored and assigned. Free functions convert a 16-bit
 * shortcut value to and from text and Qt key sequences; TKeyMapping adds Pause and keeps a
 * default, a saved and a current shortcut for each action. Setting, swapping and moving change the
 * current ones, Commit() makes them the saved ones, Revert() goes back, and Save() writes the
 * saved ones. Expected positions depend on the order of categories and of the actions in them, so
 * adding or moving an action shifts many of the numbers here.
 */
#include "console/settings/Keymapping.h"
#include "console/settings/ProfileSections.h"
#include "console/settings/UserProfile.h"

#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A value is a virtual key in the low byte plus $2000 for Shift, $4000 for Ctrl and $8000 for Alt.
// Ctrl+A is 16384 + 65 = 16449, and Shift+F1 is 8192 + 112 = 8304.
struct TextCase {
    const char *Text;
    TShortCut Value;
};

// Values as profiles hold them.
const TextCase TextCases[] = {
    {"Ctrl+A", 16449},
    {"Shift+F1", 8304},
    {"Enter", 13},
    {"Shift+Enter", 0x200D},
    {"Shift+Ctrl+F10", 0x6079},
    {"Ctrl+Alt+Z", 0xC05A},
    {"Alt+F12", 0x807B},
    {"Shift+Alt+BkSp", 0xA008},
    {"Ctrl+Ins", 0x402D},
    {"Shift+Del", 0x202E},
    {"Home", 36},
    {"End", 35},
    {"Esc", 27},
    {"Num +", 107},
    {"Num -", 109},
    {"Num *", 106},
    {"Num /", 111},
    {"Shift+Num +", 0x206B},
    {"F2", 113},
    {"F24", 135},
    {"Num 0", 96},
    {"7", 55},
};

TEST(KeymappingShortCutTextTest, TextsAndValuesConvertBothWays) {
    // The texts are in the form the conversion itself produces, with Shift before Ctrl before Alt;
    // a text in another order would convert to a value but not come back the same.
    for (const TextCase &c : TextCases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.Text)), c.Value);
        EXPECT_EQ(ShortCutToText(c.Value), QString::fromLatin1(c.Text));
    }
}

TEST(KeymappingShortCutTextTest, ReadsModifiersInAnyOrderAndCase) {
    // $2000 + $4000 + $79 (F10) gives $6079 in whatever order the modifiers are written.
    EXPECT_EQ(TextToShortCut("ctrl+shift+f10"), 0x6079);
    // The small "a" gives the same key code, $41, as the capital.
    EXPECT_EQ(TextToShortCut("Alt+Ctrl+a"), 0xC041);
    EXPECT_EQ(TextToShortCut("NUM +"), 107);
}

TEST(KeymappingShortCutTextTest, UnknownTextsAndValuesGiveNone) {
    // In turn: no key after the modifier, a modifier given twice, two letters as one key, an
    // unknown modifier, a leading blank, a key this conversion does not know, and a bare "+" that
    // is not the keypad's. An empty text also gives 0, so a caller cannot tell "none" from
    // "unreadable" by the value.
    for (const char *text : {"", "Ctrl+", "Ctrl+Ctrl+A", "Ctrl+AB", "Hyper+A", " Ctrl+A", "Pause", "+"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextToShortCut(QString::fromLatin1(text)), 0);
    }
    EXPECT_EQ(ShortCutToText(0), QString());
    EXPECT_EQ(ShortCutToText(scCtrl), QString()); // a modifier without a key
    EXPECT_EQ(ShortCutToText(19), QString());     // Pause is the key mapping's extra
    EXPECT_EQ(ShortCutToText(0x1041), QString()); // bits outside the form
    // The unknown bit makes the whole value invalid; it is not dropped to leave a plain A.
    EXPECT_EQ(ShortCutToKeySequence(0x1041), QKeySequence());
}

TEST(KeymappingShortCutTextTest, QtKeysOfSomeShortCuts) {
    EXPECT_EQ(ShortCutToKeySequence(16449), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(ShortCutToKeySequence(0x6079), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F10));
    // The keypad modifier keeps this key apart from the "+" of the main keyboard.
    EXPECT_EQ(ShortCutToKeySequence(107), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    // Pause converts to a Qt key here, although the common text conversion gives no text for it.
    EXPECT_EQ(ShortCutToKeySequence(19), QKeySequence(Qt::Key_Pause));
    EXPECT_EQ(ShortCutToKeySequence(0), QKeySequence());

    // Both Enter keys share the value 13, so the keypad one comes back as plain Enter.
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)), 13);
    // Qt reports Shift+Tab as a key of its own, Backtab. It has to become Tab, 9, with the Shift
    // bit: $2009.
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab)), 0x2009);
    // Keypad digits have their own codes from 96 upward, so 5 is 96 + 5 = 101.
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::KeypadModifier, Qt::Key_5)), 101);
    // Without Num Lock the same keypad sends Home, which is the ordinary Home key's value.
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::KeypadModifier, Qt::Key_Home)), 36);
    // The main keyboard's "+" depends on the layout: no virtual key.
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::Key_Plus)), 0);
    // The form has no bit for Meta, and leaving it out would turn the combination into a plain A.
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::MetaModifier, Qt::Key_A)), 0);
    // Pressing Ctrl alone is not yet a shortcut.
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::ControlModifier, Qt::Key_Control)), 0);
    // A value holds one key combination, so a sequence of two cannot be expressed and gives 0.
    EXPECT_EQ(KeySequenceToShortCut(
                  QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_A), QKeyCombination(Qt::Key_B))),
              0);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), 0);
}

TEST(KeymappingTextTest, EverySelectableTextConvertsToItsValueAndBack) {
    const TKeyMapping mapping;
    TStringList texts;
    // Must disappear: GetShortCutTexts() replaces what the list held, and a leftover would shift
    // the positions checked below.
    texts.Add("stale");
    mapping.GetShortCutTexts(&texts);
    // The 134 selectable values plus Pause, which is added at the end and is not among
    // SelectableShortCuts().
    ASSERT_EQ(texts.Count(), 135);
    const auto values = TKeyMapping::SelectableShortCuts();
    ASSERT_EQ(values.size(), 134u);
    // The first entry is the empty text for "no shortcut", with the value 0.
    EXPECT_EQ(texts[0], QString());
    EXPECT_EQ(texts[134], QStringLiteral("Pause"));
    QSet<QString> seen;
    for (int i = 0; i < texts.Count(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        // Texts and values run in parallel up to index 133; index 134 is Pause, 19, supplied here
        // by hand.
        const TShortCut value = i < 134 ? values[static_cast<std::size_t>(i)] : TShortCut(19);
        EXPECT_EQ(TKeyMapping::TextToShortCut(texts[i]), value);
        EXPECT_EQ(TKeyMapping::ShortCutToText(value), texts[i]);
        // The same value must also survive the way through Qt's key sequence, including 0, which
        // becomes an empty sequence.
        EXPECT_EQ(KeySequenceToShortCut(ShortCutToKeySequence(value)), value);
        // A text listed twice would leave two entries an operator could not tell apart.
        EXPECT_FALSE(seen.contains(texts[i]));
        seen.insert(texts[i]);
    }
    // Spot checks of the order.
    EXPECT_EQ(texts[1], QStringLiteral("Ctrl+A"));
    // The positions fit blocks of 26 letters: 1 + 26 = 27 for Ctrl+Alt, and 27 + 26 = 53 for the
    // function keys.
    EXPECT_EQ(texts[27], QStringLiteral("Ctrl+Alt+A"));
    EXPECT_EQ(texts[53], QStringLiteral("F2"));
    EXPECT_EQ(texts[64], QStringLiteral("Alt+F1"));
    EXPECT_EQ(texts[112], QStringLiteral("Enter"));
    EXPECT_EQ(texts[133], QStringLiteral("Esc"));
}

TEST(KeymappingTextTest, PauseIsTheExtraShortCut) {
    EXPECT_EQ(TKeyMapping::TextToShortCut("Pause"), 19);
    EXPECT_EQ(TKeyMapping::ShortCutToText(19), QStringLiteral("Pause"));
    // Only the exact name is the extra one; other spellings go to the common conversion.
    EXPECT_EQ(TKeyMapping::TextToShortCut("pause"), TextToShortCut("pause"));
    EXPECT_EQ(TKeyMapping::TextToShortCut("pause"), 0);
    // $2013 is Shift with 19. Pause is known without modifiers only, so this has no text.
    EXPECT_EQ(TKeyMapping::ShortCutToText(0x2013), QString());
    EXPECT_EQ(TKeyMapping::TextToShortCut("Ctrl+A"), 16449);
}

// KeyName is the name used in the profile, and ShortCut is the text of the default, empty where
// the action has none.
struct DefaultLine {
    const char *KeyName;
    const char *ShortCut;
};

// The 80 lines of a default save, in order.
const DefaultLine DefaultLines[] = {
    {"Alternate Calls", "Ctrl+A"},
    {"Annotate Call", "F11"},
    {"Answer Call", "Enter"},
    {"Make New Call", "F12"},
    {"Hang Up", "End"},
    {"Hold Call", "F4"},
    {"Hold and Auto-Answer Next", "F7"},
    {"Hold Against", "Ctrl+B"},
    {"Intrude", "F9"},
    {"Page", "F10"},
    {"Reclaim Call", "F6"},
    {"Record Call", "F5"},
    {"Transfer Call", "F2"},
    {"Transfer Complete", "Ctrl+T"},
    {"Reattempt Transfer", "Ctrl+R"},
    {"Transfer to Voice Mail", "F3"},
    {"Add to Conference", "Shift+Ctrl+F10"},
    {"Add to Conference Room 1", "Shift+Ctrl+F11"},
    {"Add to Conference Room 2", "Shift+Ctrl+F12"},
    {"New Directory Search", "Ctrl+S"},
    {"Call Selected Directory Entry", "Ctrl+C"},
    {"Display Properties of Selected Entry", "Ctrl+P"},
    {"Display Search-item details of Selected Entry", "Shift+Enter"},
    {"Send Email to Selected User", "Ctrl+E"},
    {"Send Message to Selected User", "Ctrl+M"},
    {"Directory View", "Ctrl+Y"},
    {"Conference View", "Ctrl+F"},
    {"Show/Hide User Entries", "Ctrl+U"},
    {"Show/Hide Group Entries", "Ctrl+G"},
    {"Show/Hide Directory Entries", "Ctrl+D"},
    {"Send Instant Message to Selected User", "Ctrl+I"},
    {"Answer Held Call", "Ctrl+Alt+A"},
    {"Answer the Call On Hold for the Longest Time", "Ctrl+Alt+L"},
    {"Conference with Held Calls", "F8"},
    {"Transfer Held Call", "Ctrl+Alt+T"},
    {"Pickup Call from Queue 1", "Shift+F1"},
    {"Pickup Call from Queue 2", "Shift+F2"},
    {"Pickup Call from Queue 3", "Shift+F3"},
    {"Pickup Call from Queue 4", "Shift+F4"},
    {"Pickup Call from Queue 5", "Shift+F5"},
    {"Pickup Call from Queue 6", "Shift+F6"},
    {"Pickup Call from Queue 7", "Shift+F7"},
    {"Pickup Call from Queue 8", "Shift+F8"},
    {"Call Selected BLF Group Member", "Ctrl+Alt+C"},
    {"BLF Large Icon View", "Ctrl+Alt+G"},
    {"BLF Small Icon View", "Ctrl+Alt+S"},
    {"BLF List View", "Ctrl+Alt+I"},
    {"BLF Details View", "Ctrl+Alt+D"},
    {"Arrange BLF Icons by Name", "Ctrl+Alt+N"},
    {"Arrange BLF Icons by Number", "Ctrl+Alt+M"},
    {"Arrange BLF Icons by Status", "Ctrl+Alt+U"},
    {"Arrange BLF Icons Horizontally", "Ctrl+Alt+H"},
    {"Arrange BLF Icons Vertically", "Ctrl+Alt+V"},
    {"Create New BLF Group", "Ctrl+Alt+R"},
    {"Create New BLF Group Member", "Ctrl+Alt+B"},
    {"Edit BLF Group/BLF Group Member Properties", "Ctrl+Alt+P"},
    {"Park/Unpark Call in Park Slot 1", "Alt+F1"},
    {"Park/Unpark Call in Park Slot 2", "Alt+F2"},
    {"Park/Unpark Call in Park Slot 3", "Alt+F3"},
    // Alt+F4 is the desktop's: it closes the window before the console sees it.
    {"Park/Unpark Call in Park Slot 4", ""},
    {"Park/Unpark Call in Park Slot 5", "Alt+F5"},
    {"Park/Unpark Call in Park Slot 6", "Alt+F6"},
    {"Park/Unpark Call in Park Slot 7", "Alt+F7"},
    {"Park/Unpark Call in Park Slot 8", "Alt+F8"},
    {"Park/Unpark Call in Park Slot 9", "Alt+F9"},
    {"Park/Unpark Call in Park Slot 10", "Alt+F10"},
    {"Park/Unpark Call in Park Slot 11", "Alt+F11"},
    {"Park/Unpark Call in Park Slot 12", "Alt+F12"},
    {"Park/Unpark Call in Park Slot 13", "Shift+F9"},
    {"Park/Unpark Call in Park Slot 14", "Shift+F10"},
    {"Park/Unpark Call in Park Slot 15", "Shift+F11"},
    {"Park/Unpark Call in Park Slot 16", "Shift+F12"},
    {"Conference Room 1", "Shift+Ctrl+F4"},
    {"Conference Room 2", "Shift+Ctrl+F5"},
    {"Release Door 1", "Shift+Ctrl+F1"},
    {"Release Door 2", "Shift+Ctrl+F2"},
    {"Dial Pad", "Shift+Ctrl+F3"},
    {"Call Voice Mail", "Ctrl+V"},
    {"Restore Pultra Application", "Pause"},
    {"Switch Between Normal View Mode and Compact View Mode", "Home"},
};
// The save test indexes this table up to 79, so a lost line must stop the build and not lead to a
// read past the end.
static_assert(std::size(DefaultLines) == 80);

TEST(KeymappingProfileTest, DefaultSaveWritesTheEightyLinesInOrder) {
    TKeyMapping mapping;
    // A missing section leaves the defaults in place.
    mapping.Load(nullptr);
    TStringList section;
    section.Add("Stale=1");
    mapping.Save(&section);
    ASSERT_EQ(section.Count(), 80);
    for (int i = 0; i < 80; ++i) {
        const DefaultLine &line = DefaultLines[i];
        SCOPED_TRACE(line.KeyName);
        const TShortCut value = TKeyMapping::TextToShortCut(QString::fromLatin1(line.ShortCut));
        // A misspelt shortcut in the table would convert to 0. Zero is therefore allowed only
        // where the text is empty, so that a typing error here shows up as such.
        ASSERT_EQ(value == 0, *line.ShortCut == 0);
        EXPECT_EQ(section[i], QString::fromLatin1(line.KeyName) + "=" + QString::number(value));
    }
    EXPECT_EQ(section[0], QStringLiteral("Alternate Calls=16449"));
    // Queue 1 comes after the first three categories: 19 + 12 + 4 = 35.
    EXPECT_EQ(section[35], QStringLiteral("Pickup Call from Queue 1=8304"));
    EXPECT_EQ(section[78], QStringLiteral("Restore Pultra Application=19"));
}

TEST(KeymappingProfileTest, NoDefaultIsAKeyTheDesktopTakes) {
    EXPECT_TRUE(TKeyMapping::IsTakenByDesktop(TKeyMapping::TextToShortCut(QStringLiteral("Alt+F4"))));
    // The neighbours show that both parts count: Alt with another function key is free, and so is
    // F4 with other modifiers or none.
    for (const char *text : {"Alt+F3", "Alt+F5", "Ctrl+F4", "Shift+Ctrl+F4", "F4", ""})
        EXPECT_FALSE(TKeyMapping::IsTakenByDesktop(TKeyMapping::TextToShortCut(QString::fromLatin1(text))))
            << text;
    TKeyMapping mapping;
    // Zero means that nothing was found.
    EXPECT_EQ(mapping.FindTakenByDesktop(), 0);
    // Indexes start at 0, so 3 is park slot 4, which has no default.
    EXPECT_EQ(mapping.GetParkSlotShortCut(3), 0);
    EXPECT_EQ(mapping.GetParkSlotShortCutText(2), QStringLiteral("Alt+F3"));
    EXPECT_EQ(mapping.GetParkSlotShortCutText(4), QStringLiteral("Alt+F5"));
    // Chosen by the operator (or kept in an older profile) it is still there, and found.
    mapping.SetParkSlotShortCut(3, TKeyMapping::TextToShortCut(QStringLiteral("Alt+F4")));
    EXPECT_EQ(mapping.FindTakenByDesktop(), TKeyMapping::TextToShortCut(QStringLiteral("Alt+F4")));
    // Brings slot 4 back to no shortcut, which clears the finding.
    mapping.RestoreDefaults();
    EXPECT_EQ(mapping.FindTakenByDesktop(), 0);
}

TEST(KeymappingProfileTest, EveryDefaultIsSelectableAndNoneConflict) {
    const TKeyMapping mapping;
    const auto values = TKeyMapping::SelectableShortCuts();
    // All comes after the eight real categories and has no items of its own, so the loop stops
    // before it.
    for (int category = 0; category < TKeyMapping::All; ++category) {
        const TKeyMappingItem *items = nullptr;
        int count = 0;
        mapping.GetCategory(category, items, count);
        for (int i = 0; i < count; ++i) {
            const TShortCut value = items[i].DefaultShortCut;
            // Pause is allowed separately because it is not in the list. An action without a
            // default passes as well, since the list begins with 0.
            EXPECT_TRUE(value == 19 || std::find(values.begin(), values.end(), value) != values.end())
                << items[i].KeyName.toStdString();
        }
    }
    // The line keys share the queue keys; they take no part in the test.
    EXPECT_EQ(mapping.FindConflict(), 0);
}

TEST(KeymappingProfileTest, ProfileReadBackRestoresSavedAndCurrent) {
    QTemporaryDir dir;
    const QString path = dir.filePath("operator.pfs");
    {
        TProfileSections sections;
        TUserProfile profile(sections, path);
        TStringList *list = sections.List(TProfileSections::KeyboardMapping);
        list->Add("alternate calls=0"); // names are found without regard to case
        // $4000 with 'Q' is 16384 + 81 = 16465.
        list->Add("Answer Call=" + QString::number(0x4000 | 'Q'));
        // Cannot be read as a number, so the action keeps its default, Ctrl+B.
        list->Add("Hold Against=not a number");
        // A leading $ marks hex: $0041 is 65, the plain A key.
        list->Add("Park/Unpark Call in Park Slot 16=$0041");
        list->Add("Restore Pultra Application=65555"); // cut to 16 bits: 19
        list->Add("Access Line 1=16449");              // line keys are never loaded
        ASSERT_TRUE(profile.SaveToFile(path));
    }
    // Read through new objects, so what follows depends on the file and not on the list filled
    // above.
    TProfileSections sections;
    TUserProfile profile(sections, path);
    TKeyMapping mapping;
    mapping.Load(sections.List(TProfileSections::KeyboardMapping));

    const TKeyMappingItem *items = nullptr;
    int count = 0;
    mapping.GetCategory(TKeyMapping::CallControl, items, count);
    // A stored 0 is a choice of "no shortcut" and must not be replaced by the default. An action
    // that is absent from the file, such as item 1 below, does get its default.
    EXPECT_EQ(items[0].SavedShortCut, 0);
    EXPECT_EQ(items[0].CurrentShortCut, 0);
    // Loading sets the saved and the current shortcut alike, so a Revert() straight after it would
    // change nothing.
    EXPECT_EQ(items[2].SavedShortCut, TextToShortCut("Ctrl+Q"));
    EXPECT_EQ(items[2].CurrentShortCut, TextToShortCut("Ctrl+Q"));
    EXPECT_EQ(items[7].CurrentShortCut, TextToShortCut("Ctrl+B"));
    EXPECT_EQ(items[1].CurrentShortCut, TextToShortCut("F11"));
    EXPECT_EQ(mapping.GetParkSlotShortCut(15), 0x41);
    // Still Shift+F1, although the file gave this line key 16449.
    EXPECT_EQ(mapping.GetLineShortCut(0), TextToShortCut("Shift+F1"));
    mapping.GetCategory(TKeyMapping::ApplicationHotKeys, items, count);
    EXPECT_EQ(items[0].SavedShortCut, 19);

    TStringList saved;
    mapping.Save(&saved);
    // Written under the mapping's own spelling of the name, not the lower-case one that was read.
    EXPECT_EQ(saved[0], QStringLiteral("Alternate Calls=0"));
    EXPECT_EQ(saved[2], QStringLiteral("Answer Call=16465"));
    // The five categories before the park slots hold 19 + 12 + 4 + 8 + 13 = 56 actions, so slot 16
    // is at 56 + 15 = 71. The hex value comes back as decimal.
    EXPECT_EQ(saved[71], QStringLiteral("Park/Unpark Call in Park Slot 16=65"));
}

TEST(KeymappingProfileTest, SaveWritesSavedNotCurrent) {
    TKeyMapping mapping;
    // Changes the current shortcut alone. The save that follows must still write 16449, the saved
    // one.
    ASSERT_FALSE(mapping.SetShortCut(TKeyMapping::CallControl, 0, TextToShortCut("Ctrl+Q")));
    TStringList section;
    mapping.Save(&section);
    EXPECT_EQ(section[0], QStringLiteral("Alternate Calls=16449"));
    mapping.Commit();
    mapping.Save(&section);
    // The second save into the same list replaces its 80 lines and does not append to them.
    EXPECT_EQ(section.Count(), 80);
    EXPECT_EQ(section[0], QStringLiteral("Alternate Calls=16465"));
    mapping.Save(nullptr);
}

TEST(KeymappingStateTest, CommitRevertAndRestoreDefaults) {
    TKeyMapping mapping;
    const TShortCut ctrlQ = TextToShortCut("Ctrl+Q");
    // Set but not committed, so Revert() returns to the saved shortcut, which is still the
    // default.
    mapping.SetQueueShortCut(0, ctrlQ);
    mapping.Revert();
    EXPECT_EQ(mapping.GetQueueShortCut(0), TextToShortCut("Shift+F1"));

    mapping.SetQueueShortCut(0, ctrlQ);
    mapping.Commit();
    // Reverting now leads to the last committed shortcut, Ctrl+Q, and not to the default.
    mapping.SetQueueShortCut(0, 0);
    mapping.Revert();
    EXPECT_EQ(mapping.GetQueueShortCut(0), ctrlQ);

    // Defaults hold even after a revert that follows them.
    mapping.RestoreDefaults();
    // Changes nothing, because restoring the defaults sets the saved shortcuts together with the
    // current ones.
    mapping.Revert();
    EXPECT_EQ(mapping.GetQueueShortCut(0), TextToShortCut("Shift+F1"));
    EXPECT_EQ(mapping.GetLineShortCut(0), TextToShortCut("Shift+F1"));
}

TEST(KeymappingConflictTest, SharedShortCutsAreFoundAcrossCategories) {
    TKeyMapping mapping;
    const TShortCut ctrlA = TextToShortCut("Ctrl+A");
    // BLF "Arrange BLF Icons by Name" takes "Alternate Calls"' key.
    mapping.SetShortCut(TKeyMapping::BLF, 5, ctrlA);
    // The answer is the shared shortcut itself, or 0 when there is no conflict.
    EXPECT_EQ(mapping.FindConflict(), ctrlA);
    // The category and position name the action that is asking, and the question is whether
    // another one holds the shortcut. Alternate Calls is told of the BLF action, the BLF action of
    // Alternate Calls, and the Tool action of both.
    EXPECT_TRUE(mapping.IsShortCutInUse(TKeyMapping::CallControl, 0, ctrlA));
    EXPECT_TRUE(mapping.IsShortCutInUse(TKeyMapping::BLF, 5, QStringLiteral("Ctrl+A")));
    EXPECT_TRUE(mapping.IsShortCutInUse(TKeyMapping::Tool, 0, ctrlA));
    // Needs a real category and position: All is refused, and so are -1 and 13 in BLF, whose
    // positions run from 0 to 12. All three give false although Ctrl+A is in use.
    EXPECT_FALSE(mapping.IsShortCutInUse(TKeyMapping::All, 0, ctrlA));
    EXPECT_FALSE(mapping.IsShortCutInUse(TKeyMapping::BLF, 13, ctrlA));
    EXPECT_FALSE(mapping.IsShortCutInUse(TKeyMapping::BLF, -1, ctrlA));

    // Moving Alternate Calls to another key resolves the conflict. Each of the two actions then
    // holds its shortcut alone, and an action's own shortcut does not count as in use.
    mapping.SetShortCutText(TKeyMapping::CallControl, 0, QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(mapping.FindConflict(), 0);
    EXPECT_FALSE(mapping.IsShortCutInUse(TKeyMapping::CallControl, 0, TextToShortCut("Ctrl+Q")));
    EXPECT_FALSE(mapping.IsShortCutInUse(TKeyMapping::BLF, 5, ctrlA));
}

TEST(KeymappingConflictTest, NoShortCutNeverConflicts) {
    TKeyMapping mapping;
    // Two actions now share the value 0, which means "none" and must not be reported as a shared
    // key.
    mapping.SetShortCut(TKeyMapping::CallControl, 0, 0);
    mapping.SetShortCut(TKeyMapping::Directory, 0, 0);
    EXPECT_EQ(mapping.FindConflict(), 0);
    // The cast picks the overload that takes a value; the next line asks the same with an empty
    // text.
    EXPECT_FALSE(mapping.IsShortCutInUse(TKeyMapping::CallControl, 0, TShortCut(0)));
    EXPECT_FALSE(mapping.IsShortCutInUse(TKeyMapping::CallControl, 0, QString()));
}

TEST(KeymappingConflictTest, LineKeysTakeNoPart) {
    TKeyMapping mapping;
    // Takes Shift+F1 away from queue 1, which would otherwise be found as its holder.
    mapping.SetQueueShortCut(0, TextToShortCut("Ctrl+Q"));
    // Shift+F1 is now held only by "Access Line 1".
    EXPECT_FALSE(mapping.IsShortCutInUse(TKeyMapping::Tool, 0, TextToShortCut("Shift+F1")));
}

TEST(KeymappingSetTest, AllCountsAcrossTheEightCategories) {
    TKeyMapping mapping;
    const TShortCut ctrlQ = TextToShortCut("Ctrl+Q");
    // Under All the positions run on through the categories. The first seven hold 78 actions, so
    // 79 is the second of the application hot keys.
    EXPECT_FALSE(mapping.SetShortCut(TKeyMapping::All, 79, ctrlQ));
    const TKeyMappingItem *items = nullptr;
    int count = 0;
    mapping.GetCategory(TKeyMapping::ApplicationHotKeys, items, count);
    EXPECT_EQ(items[1].KeyName, QStringLiteral("Switch Between Normal View Mode and Compact View Mode"));
    EXPECT_EQ(items[1].CurrentShortCut, ctrlQ);
    // The saved shortcut stays as it was until a commit.
    EXPECT_EQ(items[1].SavedShortCut, TextToShortCut("Home"));

    // Position 19 is the first directory action; Ctrl+A is "Alternate Calls"'.
    EXPECT_TRUE(mapping.SetShortCutText(TKeyMapping::All, 19, QStringLiteral("Ctrl+A")));
    mapping.GetCategory(TKeyMapping::Directory, items, count);
    EXPECT_EQ(items[0].CurrentShortCut, TextToShortCut("Ctrl+A"));

    TStringList before;
    mapping.GetCategoryItems(&before, TKeyMapping::All);
    // One past the end, a negative position and an unknown category must change nothing. The
    // return value cannot show that, since false also means "set without a conflict", so the full
    // lists are compared before and after.
    EXPECT_FALSE(mapping.SetShortCut(TKeyMapping::All, 80, ctrlQ));
    EXPECT_FALSE(mapping.SetShortCut(TKeyMapping::All, -1, ctrlQ));
    EXPECT_FALSE(mapping.SetShortCut(TKeyMapping::CallControl, 19, ctrlQ));
    EXPECT_FALSE(mapping.SetShortCut(9, 0, ctrlQ));
    TStringList after;
    mapping.GetCategoryItems(&after, TKeyMapping::All);
    EXPECT_EQ(before.Text(), after.Text());

    // Within one category the answer is always false, conflict or not.
    EXPECT_FALSE(mapping.SetShortCut(TKeyMapping::Tool, 0, TextToShortCut("Ctrl+A")));
}

// Queue keys set to A..H for the examples.
void SetQueueLetters(TKeyMapping &mapping) {
    // Plain letters have one-character texts, so the eight queue keys can be read as a word such
    // as "ABCDEFGH".
    for (int i = 0; i < 8; ++i)
        mapping.SetQueueShortCut(i, ShortCut(static_cast<uint8_t>('A' + i)));
}

// Joins the current texts in queue order; each move or swap then shows as a change in one short
// string.
QString QueueLetters(const TKeyMapping &mapping) {
    QString s;
    for (int i = 0; i < 8; ++i)
        s += mapping.GetQueueShortCutText(i);
    return s;
}

TEST(KeymappingMoveTest, MoveShortCutToEnd) {
    struct Case {
        int Index;
        const char *Expected;
    };
    // The chosen shortcut goes last and those after it move up by one: taking C from index 2 gives
    // ABDEFGHC. At 7 it is already last, and 8 and -1 are outside the queue keys, so the order
    // stays.
    for (const Case c : {Case{2, "ABDEFGHC"}, Case{0, "BCDEFGHA"}, Case{6, "ABCDEFHG"}, Case{7, "ABCDEFGH"},
                         Case{8, "ABCDEFGH"}, Case{-1, "ABCDEFGH"}}) {
        SCOPED_TRACE(c.Index);
        // A fresh mapping for each case, since a move would carry over into the next one.
        TKeyMapping mapping;
        SetQueueLetters(mapping);
        mapping.MoveShortCutToEnd(TKeyMapping::QueueMode, c.Index);
        EXPECT_EQ(QueueLetters(mapping), QString::fromLatin1(c.Expected));
    }
    TKeyMapping mapping;
    mapping.MoveShortCutToEnd(TKeyMapping::All, 0);
    EXPECT_EQ(mapping.FindConflict(), 0);
}

TEST(KeymappingMoveTest, SwapShortCuts) {
    TKeyMapping mapping;
    SetQueueLetters(mapping);
    // Exchanges B and G and leaves the ones between them in place, unlike a move to the end.
    mapping.SwapShortCuts(TKeyMapping::QueueMode, 1, 6);
    EXPECT_EQ(QueueLetters(mapping), QStringLiteral("AGCDEFBH"));
    // A position outside the category on either side, or the category All, leaves the order as it
    // was.
    mapping.SwapShortCuts(TKeyMapping::QueueMode, 0, 8);
    mapping.SwapShortCuts(TKeyMapping::QueueMode, -1, 0);
    mapping.SwapShortCuts(TKeyMapping::All, 0, 1);
    EXPECT_EQ(QueueLetters(mapping), QStringLiteral("AGCDEFBH"));
    // Only current shortcuts move.
    mapping.Revert();
    EXPECT_EQ(mapping.GetQueueShortCutText(1), QStringLiteral("Shift+F2"));
}

TEST(KeymappingGetterTest, QueueLineAndParkSlotGetters) {
    TKeyMapping mapping;
    EXPECT_EQ(mapping.GetQueueShortCut(0), TextToShortCut("Shift+F1"));
    // Index 7 is queue 8; the getters count from 0 while the action names count from 1.
    EXPECT_EQ(mapping.GetQueueShortCutText(7), QStringLiteral("Shift+F8"));
    EXPECT_EQ(mapping.GetLineShortCut(7), TextToShortCut("Shift+F8"));
    EXPECT_EQ(mapping.GetParkSlotShortCut(11), TextToShortCut("Alt+F12"));
    EXPECT_EQ(mapping.GetParkSlotShortCutText(12), QStringLiteral("Shift+F9"));

    // An index outside the range gives 0, or an empty text from the text getters, the same answers
    // as for an action without a shortcut.
    EXPECT_EQ(mapping.GetQueueShortCut(8), 0);
    EXPECT_EQ(mapping.GetQueueShortCut(-1), 0);
    EXPECT_EQ(mapping.GetLineShortCut(-1), 0);
    EXPECT_EQ(mapping.GetLineShortCut(8), 0);
    EXPECT_EQ(mapping.GetParkSlotShortCut(16), 0);
    EXPECT_EQ(mapping.GetQueueShortCutText(8), QString());
    EXPECT_EQ(mapping.GetParkSlotShortCutText(16), QString());
    EXPECT_EQ(mapping.GetParkSlotShortCutText(-1), QString());

    mapping.SetParkSlotShortCut(15, TextToShortCut("Ctrl+Q"));
    // One past the last slot, and the next line does the same for the queues. Both are ignored, so
    // slot 16 keeps Ctrl+Q and no conflict over Ctrl+W appears.
    mapping.SetParkSlotShortCut(16, TextToShortCut("Ctrl+W"));
    mapping.SetQueueShortCut(8, TextToShortCut("Ctrl+W"));
    EXPECT_EQ(mapping.GetParkSlotShortCutText(15), QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(mapping.FindConflict(), 0);
}

TEST(KeymappingCategoryTest, CategoriesNamesAndItems) {
    TKeyMapping mapping;
    // The sizes add up to 80, the number of lines in a save. The last entry is All, which is a
    // view over the others and has no array to return.
    const int counts[] = {19, 12, 4, 8, 13, 16, 6, 2, 0};
    for (int category = 0; category < 9; ++category) {
        const TKeyMappingItem *items = nullptr;
        // Starts at -1 so that a count of 0 has to be written by the call.
        int count = -1;
        mapping.GetCategory(category, items, count);
        EXPECT_EQ(count, counts[category]);
        EXPECT_EQ(items == nullptr, count == 0);
    }
    for (const int bad : {-1, 9}) {
        // A pointer to non-const items selects the other overload of GetCategory(), which must
        // treat bad categories the same way.
        TKeyMappingItem *items = nullptr;
        int count = -1;
        mapping.GetCategory(bad, items, count);
        EXPECT_EQ(items, nullptr);
        EXPECT_EQ(count, 0);
    }

    TStringList names;
    mapping.GetCategoryNames(&names);
    ASSERT_EQ(names.Count(), 9);
    EXPECT_EQ(names[0], QStringLiteral("Call Control Short Cuts"));
    EXPECT_EQ(names[7], QStringLiteral("Application Hot Keys"));
    EXPECT_EQ(names[8], QStringLiteral("All Short Cuts and Hot Keys"));

    // Clears the shortcut so that the first line below shows the form for "none": the name, "="
    // and nothing after it.
    mapping.SetShortCut(TKeyMapping::CallControl, 0, 0);
    TStringList items;
    items.Add("stale");
    mapping.GetCategoryItems(&items, TKeyMapping::CallControl);
    ASSERT_EQ(items.Count(), 19);
    EXPECT_EQ(items[0], QStringLiteral("Alternate Calls="));
    // The lists use a longer name than the profile, where the same action is saved as "Hold and
    // Auto-Answer Next". Changing one must not change the other, or stored profiles would no
    // longer match.
    EXPECT_EQ(items[6], QStringLiteral("Hold the Current Call and Auto-Answer the Next Call=F7"));
    // Reads the shortcut by the name before "=", so these lines also work as a name and value
    // list.
    EXPECT_EQ(items.Values("Add to Conference"), QStringLiteral("Shift+Ctrl+F10"));

    mapping.GetCategoryItems(&items, TKeyMapping::All);
    ASSERT_EQ(items.Count(), 80);
    // The same position as in a save, but with the shortcut as text where the profile has the
    // number 19.
    EXPECT_EQ(items[78], QStringLiteral("Restore Pultra Application=Pause"));
    // An unknown category empties the list, so the 80 lines from the call before do not linger.
    mapping.GetCategoryItems(&items, 9);
    EXPECT_EQ(items.Count(), 0);

    // All three accept a missing list.
    mapping.GetCategoryNames(nullptr);
    mapping.GetCategoryItems(nullptr, 0);
    mapping.GetShortCutTexts(nullptr);
}

// Callers of GetKeyMapping() share one mapping, so a change made through it is seen by the others.
// The tests above build their own TKeyMapping and stay independent of it.
TEST(KeymappingCategoryTest, OneInstance) {
    TKeyMapping *first = GetKeyMapping();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetKeyMapping(), first);
}

} // namespace
