// The annotation, dial-pad, send-message and speed-dial dialogs, offscreen; the dial pad's keys go
// to an engine on loopback.
#include "console/calls/Annotation.h"
#include "console/calls/Dialpad.h"
#include "console/calls/Sendmsgext.h"
#include "console/calls/Speeddial.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/CMRequestSummary.h"
#include "tests/support/EngineLoopback.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallDialogHost.h"
#include "tests/support/FakeCallScript.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using CallDialogFormsTest = ConsoleTest;

} // namespace

// The dialog works on the caller's record: it takes the limit and any old note from it and writes
// the note back on OK. Results are 1 for OK and 2 for Cancel.
TEST_F(CallDialogFormsTest, AnnotationOkWithAndWithoutANote) {
    AnnotationInfo_t fresh;
    fresh.MaxLength = 5;
    TAnnotationForm empty(nullptr, nullptr, &fresh);
    EXPECT_EQ(empty.windowTitle(), Q("Annotate Call"));
    EXPECT_EQ(empty.HelpContext(), 2);
    EXPECT_EQ(empty.NotesEdit->maxLength(), 5);
    EXPECT_FALSE(empty.OKButton->isEnabled()) << "nothing to store yet";
    EXPECT_FALSE(empty.CancelButton->isDefault());
    // The limit of 5 counts the leading blanks: typing stops at two blanks and "VIP". The trimming
    // happens only when the note is stored, so the record gets "VIP".
    TypeKeys(empty.NotesEdit, Q("  VIP caller"));
    EXPECT_EQ(empty.NotesEdit->text(), Q("  VIP"));
    EXPECT_TRUE(empty.OKButton->isEnabled());
    EXPECT_TRUE(empty.OKButton->isDefault());
    empty.OKButton->click();
    EXPECT_EQ(empty.result(), 1);
    EXPECT_EQ(fresh.Notes, "VIP");

    // A note brought in may be cleared: OK stays on and stores the empty note.
    AnnotationInfo_t noted;
    noted.Notes = "old";
    TAnnotationForm clearing(nullptr, nullptr, &noted);
    EXPECT_TRUE(clearing.OKButton->isEnabled());
    clearing.NotesEdit->clear();
    EXPECT_TRUE(clearing.OKButton->isEnabled());
    EXPECT_FALSE(clearing.CancelButton->isDefault());
    clearing.OKButton->click();
    EXPECT_EQ(noted.Notes, "");
}

// The flag in the record asks for the caret to be put at the end on the first entry to the edit.
// That entry clears the flag, so a later one leaves the user's caret alone.
TEST_F(CallDialogFormsTest, AnnotationCaretGoesToTheEndOnce) {
    AnnotationInfo_t typed;
    typed.Notes = "Mr X";
    typed.CaretAtEnd = true;
    TAnnotationForm form(nullptr, nullptr, &typed);
    form.NotesEdit->selectAll();
    form.NotesEdit->setCursorPosition(0);
    form.NotesEditEnter();
    EXPECT_FALSE(form.NotesEdit->hasSelectedText());
    // Four is the length of "Mr X".
    EXPECT_EQ(form.NotesEdit->cursorPosition(), 4);
    EXPECT_FALSE(typed.CaretAtEnd);
    form.NotesEdit->setCursorPosition(1);
    form.NotesEditEnter();
    EXPECT_EQ(form.NotesEdit->cursorPosition(), 1) << "only the first entry";
    // Cancel leaves the record alone.
    form.NotesEdit->setText(Q("new"));
    form.CancelButton->click();
    EXPECT_EQ(form.result(), 2);
    EXPECT_EQ(typed.Notes, "Mr X");
}

TEST_F(CallDialogFormsTest, DialPadRefusesOtherKeysAndDialsTheTrimmedNumber) {
    FakeCallDialogHost host;
    DialPadInfo_t record;
    record.Notes = "  note ";
    record.NotesMaxLength = 8;
    TDialPadForm form(nullptr, nullptr, &record, host, Q("Transfer"));
    EXPECT_EQ(form.windowTitle(), Q("Transfer"));
    EXPECT_EQ(form.NumberEdit->maxLength(), 50);
    EXPECT_EQ(form.CallNotesEdit->maxLength(), 8);
    EXPECT_EQ(form.HelpContext(), 5);
    EXPECT_FALSE(form.checkBoxDTMF->isChecked());
    EXPECT_FALSE(form.DialButton->isEnabled());
    EXPECT_TRUE(form.CancelButton->isDefault());
    // Clear depends on both edits: here the number is empty and the notes alone enable it.
    EXPECT_TRUE(form.ClearButton->isEnabled()) << "the notes hold text";
    const char *names[] = {"Dial1Button", "Dial2Button",    "Dial3Button", "Dial4Button",
                           "Dial5Button", "Dial6Button",    "Dial7Button", "Dial8Button",
                           "Dial9Button", "DialStarButton", "Dial0Button", "DialPoundButton"};
    QString keys;
    // Tags run along the keypad row by row, so 0 to 8 are the digits 1 to 9, followed by 9 for the
    // star, 10 for zero and 11 for the pound key. The object name, the Tag property and the key
    // text must all follow this order.
    for (int tag = 0; tag < TDialPadForm::KeyCount; ++tag) {
        EXPECT_EQ(form.KeyButtons[tag]->objectName(), Q(names[tag]));
        EXPECT_EQ(form.KeyButtons[tag]->property("Tag").toInt(), tag);
        form.KeyButtons[tag]->click();
        keys += TDialPadForm::KeyText(tag);
    }
    EXPECT_EQ(keys, Q("123456789*0#"));
    EXPECT_EQ(form.NumberEdit->text(), keys);
    EXPECT_EQ(form.NumberEdit->cursorPosition(), keys.size());
    // With twelve keys the last tag is 11, so 12 is the first one out of range and must change
    // nothing.
    form.DialPadButtonClick(12);
    EXPECT_EQ(form.NumberEdit->text(), keys) << "no key of that tag";

    form.ClearButtonClick();
    EXPECT_TRUE(form.NumberEdit->text().isEmpty());
    // Clear goes off only if the notes were emptied along with the number, since text in either
    // edit would keep it on.
    EXPECT_FALSE(form.ClearButton->isEnabled());
    // "a" is refused (with a beep) and undone; the rest stays.
    TypeKeys(form.NumberEdit, Q("2a03 "));
    // The blank at the end is refused like the letter, which leaves "203" out of "2a03 ".
    EXPECT_EQ(form.NumberEdit->text(), Q("203"));
    EXPECT_TRUE(form.DialButton->isEnabled());
    EXPECT_TRUE(form.DialButton->isDefault());
    form.CallNotesEdit->setText(Q(" VIP "));
    form.DialButton->click();
    EXPECT_EQ(form.result(), 1);
    // The record is filled when Dial is clicked, with the notes trimmed from " VIP " to "VIP".
    EXPECT_EQ(record.Number, "203");
    EXPECT_EQ(record.Notes, "VIP");
}

// Same one-time rule as for the annotation's caret, here with a number of one character: the first
// entry drops the selection and moves to position 1, the second leaves position 0 as it is.
TEST_F(CallDialogFormsTest, DialPadCaretGoesToTheEndOnce) {
    FakeCallDialogHost host;
    DialPadInfo_t record;
    record.Number = "5";
    record.CaretAtEnd = true;
    TDialPadForm form(nullptr, nullptr, &record, host, Q("Dial Pad"));
    form.NumberEdit->selectAll();
    form.NumberEditEnter();
    EXPECT_FALSE(form.NumberEdit->hasSelectedText());
    EXPECT_EQ(form.NumberEdit->cursorPosition(), 1);
    form.NumberEdit->setCursorPosition(0);
    form.NumberEditEnter();
    EXPECT_EQ(form.NumberEdit->cursorPosition(), 0);
}

TEST_F(CallDialogFormsTest, DialPadDtmfKeysGoOutOnTheCurrentCallOnly) {
    EngineLoopback loop;
    ASSERT_TRUE(loop.Open());
    FakeCallDialogHost host;
    host.engine = loop.engine.get();
    DialPadInfo_t record;
    TDialPadForm form(nullptr, nullptr, &record, host, Q("Dial Pad"));
    form.checkBoxDTMF->click();
    ASSERT_TRUE(form.checkBoxDTMF->isChecked());
    // The list's type is spelled out because the edits and buttons have different classes and no
    // common type would be deduced.
    for (QWidget *off : std::initializer_list<QWidget *>{form.NumberEdit, form.CallNotesEdit, form.DialButton,
                                                         form.ClearButton})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();

    // Without a current call nothing goes out.
    form.Dial5Button->click();
    // A packet that must not come cannot be waited for, so the test gives it 150 ms to appear
    // before checking that there is none.
    PumpEventsFor(150);
    EXPECT_TRUE(loop.cc.Packets().empty());

    FakeCallScript call(loop.cc, *loop.engine, {12, 34, 5});
    // The setup makes the engine create the call, so that Find() can return it as the host's
    // current call.
    ASSERT_TRUE(call.IncomingSetup(CallCauses::NewCall, Q("202")));
    host.currentCall = loop.engine->Find(call.Id());
    ASSERT_NE(host.currentCall, nullptr);
    // Drops what the setup itself recorded, so the one request counted below can only come from
    // the key.
    loop.cc.ClearRecords();
    form.Dial5Button->click();
    const auto sent = loop.Requests(1);
    ASSERT_EQ(sent.size(), 1u);
    // The key travels as an information message on the call, carrying "5" as its text.
    EXPECT_EQ(SummarizeRequest(sent[0]).Command, CMInformation);
    EXPECT_EQ(SummarizeRequest(sent[0]).Text, Q("5"));
    EXPECT_TRUE(form.NumberEdit->text().isEmpty()) << "the number is left as it was";

    // Unchecked with an empty number: the edits are back, Dial stays off.
    form.checkBoxDTMF->click();
    EXPECT_TRUE(form.NumberEdit->isEnabled());
    EXPECT_TRUE(form.CallNotesEdit->isEnabled());
    EXPECT_FALSE(form.DialButton->isEnabled());
    // Both edits are empty, so Clear stays off as well as Dial.
    EXPECT_FALSE(form.ClearButton->isEnabled());
}

TEST_F(CallDialogFormsTest, SendMessageNeedsBothTextsAndStoresThemTrimmed) {
    SendMessageInfo_t record;
    record.User = "Extn202";
    record.MaxLength = 10;
    TSendMessageFormExt form(nullptr, nullptr, &record);
    EXPECT_EQ(form.windowTitle(), Q("Send Message"));
    EXPECT_EQ(form.HelpContext(), 13);
    EXPECT_EQ(form.MessageEdit->maxLength(), 10);
    // The user is already filled in from the record; the missing message alone keeps Send off.
    EXPECT_FALSE(form.SendButton->isEnabled());
    EXPECT_TRUE(form.CancelButton->isDefault());
    form.MessageEdit->setText(Q(" Lunch? "));
    EXPECT_TRUE(form.SendButton->isEnabled());
    EXPECT_TRUE(form.SendButton->isDefault());
    EXPECT_FALSE(form.CancelButton->isDefault());
    // The button's state follows the trimmed text, so three blanks count as no user.
    form.UserEdit->setText(Q("   "));
    EXPECT_FALSE(form.SendButton->isEnabled()) << "a user of blanks only";
    form.UserEdit->setText(Q(" Extn203 "));
    form.SendButton->click();
    EXPECT_EQ(form.result(), 1);
    // The user in the record is replaced by the edited one, " Extn203 " without its blanks.
    EXPECT_EQ(record.User, "Extn203");
    EXPECT_EQ(record.Message, "Lunch?");
}

TEST_F(CallDialogFormsTest, SpeedDialWarnsOfAWrongNumberWhicheverEditChanged) {
    SpeedDialInfo_t record;
    TSpeedDialForm form(nullptr, nullptr, true, &record);
    EXPECT_EQ(form.windowTitle(), Q("New BLF Group Member"));
    EXPECT_EQ(form.HelpContext(), 3);
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.warnningLabel->isHidden());
    form.NameEdit->setText(Q("  Anna"));
    // The title is extended while the name is typed, with the leading blanks left out.
    EXPECT_EQ(form.windowTitle(), Q("New BLF Group Member / Anna"));
    // A blank counts as a wrong character, so "12 " is warned of rather than trimmed, while star
    // and pound are accepted. An empty number gives no warning.
    const struct {
        const char *Number;
        bool Warning;
    } numbers[] = {{"12", false}, {"12a", true}, {"12 ", true}, {"*7#", false}, {"", false}};
    for (const auto &n : numbers) {
        form.NumberEdit->setText(Q(n.Number));
        EXPECT_EQ(!form.warnningLabel->isHidden(), n.Warning) << n.Number;
        // *n.Number is the first character, which is zero for the empty text. OK is therefore
        // expected for "12" and "*7#", but not for "": that row has no warning and still nothing
        // to store.
        EXPECT_EQ(form.OKButton->isEnabled(), !n.Warning && *n.Number) << n.Number;
    }
    // Editing the name after "12a" keeps the warning and OK off.
    form.NumberEdit->setText(Q("12a"));
    form.NameEdit->setText(Q("Anna Berg"));
    EXPECT_FALSE(form.warnningLabel->isHidden());
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.CancelButton->isDefault());
    form.NumberEdit->setText(Q("202"));
    ASSERT_TRUE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.OKButton->isDefault());
    // The name is stored trimmed, and changing it leaves OK on because the number is still valid.
    form.NameEdit->setText(Q(" Anna Berg "));
    form.OKButton->click();
    EXPECT_EQ(record.Name, Q("Anna Berg"));
    EXPECT_EQ(record.Number, Q("202"));
}

TEST_F(CallDialogFormsTest, DialogsWearTheOpenersSkinOnlyWhenACustomSkinIsUsable) {
    TTemplateSettings settings(Q("DejaVu Sans"), 8, QSize(1024, 768));
    const QString skinFile = Path(Q("skin.ini"));
    // A skin file holds compressed style text, so the sheet is packed first; LoadFromFile() below
    // unpacks it again.
    WriteBytes(skinFile, TSkinData::Compress(Q("QDialog { background: white; }")));
    settings.ApplyCustomSkin = true;
    settings.CustomSkin = skinFile;
    // The dialogs consult this global for whether a custom skin applies. It has to be set before
    // they are built, and the fixture's destructor resets it.
    gp_TemplateSettings = &settings;
    TSkinData skin;
    ASSERT_TRUE(skin.LoadFromFile(skinFile));
    FakeCallDialogHost host;
    DialPadInfo_t record;
    TDialPadForm skinned(nullptr, &skin, &record, host, Q("Dial Pad"));
    EXPECT_EQ(skinned.styleSheet(), skin.StyleSheet());
    for (QPushButton *key : skinned.KeyButtons)
        EXPECT_EQ(key->property("SkinDataName").toString(), Q("dialogbutton"));
    SendMessageInfo_t message;
    TSendMessageFormExt send(nullptr, &skin, &message);
    EXPECT_EQ(send.styleSheet(), skin.StyleSheet());

    // The same skin is passed again with only the setting turned off, so the setting decides and
    // not the pointer.
    settings.ApplyCustomSkin = false;
    TDialPadForm own(nullptr, &skin, &record, host, Q("Dial Pad"));
    EXPECT_EQ(own.styleSheet(), QString());
    // An invalid property means that it was never set, which is stricter than finding it empty.
    EXPECT_FALSE(own.Dial1Button->property("SkinDataName").isValid());
}
