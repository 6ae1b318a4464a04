// The local-entry and directory-entry dialogs, offscreen.
#include "console/Browseutilunit.h"
#include "console/calls/Forward.h"
#include "console/people/CustomCallForm.h"
#include "console/people/Directory.h"
#include "console/people/ExternalEntryForm.h"
#include "console/people/UserDirectoryForm.h"
#include "console/people/UserStatus.h"
#include "console/widgets/Dialogutilunit.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/FakeCallDialogHost.h"
#include "tests/support/TestText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Holds the records that the dialogs edit. A test builds a dialog on pointers to them, works its
// widgets, and then reads the records to see what was written back.
class DirectoryDialogsTest : public ConsoleTest {
protected:
    // Both hooks are global, and the tests install lambdas that capture their local variables by
    // reference. Left in place, they would let a later test call into variables that no longer
    // exist.
    ~DirectoryDialogsTest() override {
        SetOpenFileHook({});
        SetModalRunner(nullptr);
    }
    // The read-only flag is stored in the shared user record, so it is written on each call, false
    // included; otherwise a read-only form would affect the next one.
    std::unique_ptr<TUserDirectoryForm> UserForm(bool readOnly = false) {
        user.ReadOnly = readOnly;
        return std::make_unique<TUserDirectoryForm>(nullptr, &user, &status, &lines, nullptr, host);
    }
    // Joins text and check state into one string, "Main+" for a checked item and "Main-" for an
    // unchecked one, so a single comparison covers both.
    static QStringList Items(const QListWidget *list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? Q("+") : Q("-"));
        return items;
    }

    EntryAttributes_t user = [] {
        EntryAttributes_t a;
        a.KeyName = Q("Extn203");
        a.Extension = Q("203");
        a.Name = Q("Carl Dahl");
        return a;
    }();
    UserStatus_t status;
    // The ninth field is the check state: 1 for "Main", 0 for "Front Desk". "Short" has two fields
    // and gets no item, and the last line has a tenth field that must survive editing.
    QStringList lines{Q("Main,200,,,,,,,1"), Q("Front Desk,120,a,b,c,d,e,f,0"), Q("Short,9"),
                      Q("<i>Night</i>,130,,,,,,,0,extra")};
    FakeCallDialogHost host;

    CustomCallEntry_t entry{Q("Taxi"), Q("0301234"), Q("/s/taxi.txt"), Q("/m/taxi.wav")};
};

} // namespace

TEST_F(DirectoryDialogsTest, CustomCallCaptionsAndTexts) {
    {
        // The third argument tells a new entry from an existing one. With false the edits are
        // filled from the entry; with true, further down, they start empty although the same
        // filled entry is passed.
        TCustomCallForm form(nullptr, &entry, false, nullptr);
        EXPECT_EQ(form.windowTitle(), Q("Edit Hollex Pultra Local Directory Entry"));
        EXPECT_EQ(form.HelpContext(), 4);
        EXPECT_EQ(form.NameEdit->text(), Q("Taxi"));
        EXPECT_EQ(form.NumberEdit->text(), Q("0301234"));
        EXPECT_EQ(form.ScriptFileEdit->text(), Q("/s/taxi.txt"));
        EXPECT_EQ(form.MediaFileEdit->text(), Q("/m/taxi.wav"));
        EXPECT_TRUE(form.OKButton->isEnabled());
        EXPECT_TRUE(form.OKButton->isDefault());
        // findChild searches by object name. The translation keys below use the same names, as in
        // CustomCallForm.ScriptFileButton.Caption.
        for (const char *name :
             {"NameEdit", "NumberEdit", "ScriptFileEdit", "MediaFileEdit", "ScriptFileButton",
              "MediaFileButton", "OKButton", "CancelButton", "HelpButton"})
            EXPECT_NE(form.findChild<QWidget *>(Q(name)), nullptr) << name;
    }
    // Forms take their texts when they are built, so the file is set between two forms, and the
    // English one above is already gone.
    g_LanguageFile = Path(Q("Pultra.ini"));
    WriteBytes(g_LanguageFile, "[Translations]\nCustomCallForm.Caption=Eintrag bearbeiten\n"
                               "CustomCallForm.ScriptFileButton.Caption=&Skript...\n"
                               "[Messages]\nNew Hollex Pultra Local Directory Entry=Neuer Eintrag\n");
    {
        TCustomCallForm form(nullptr, &entry, false, nullptr);
        EXPECT_EQ(form.windowTitle(), Q("Eintrag bearbeiten"));
        EXPECT_EQ(form.ScriptFileButton->text(), Q("&Skript..."));
    }
    TCustomCallForm form(nullptr, &entry, true, nullptr);
    // The title for a new entry is looked up under [Messages] by its English text, and it takes
    // the place of the form caption translated under [Translations].
    EXPECT_EQ(form.windowTitle(), Q("Neuer Eintrag"));
    for (QLineEdit *edit : {form.NameEdit, form.NumberEdit, form.ScriptFileEdit, form.MediaFileEdit})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    EXPECT_FALSE(form.OKButton->isEnabled());
    // While OK is disabled, Cancel is the default button, so Enter closes the form without saving.
    EXPECT_TRUE(form.CancelButton->isDefault());
}

TEST_F(DirectoryDialogsTest, CustomCallOKNeedsNameAndNumber) {
    // Blanks and tabs alone count as empty, but around a text they do no harm: " A " with " 200 "
    // is accepted.
    const struct {
        const char *name;
        const char *number;
        bool ok;
    } cases[] = {
        {"", "", false},    {"   ", "200", false},  {"A", "", false},   {"A", "  ", false},
        {"A", "200", true}, {" A ", " 200 ", true}, {"\tA", "2", true},
    };
    CustomCallEntry_t fresh;
    TCustomCallForm form(nullptr, &fresh, true, nullptr);
    // All rows run on one form, so the button state has to be worked out again whenever an edit
    // changes.
    for (const auto &c : cases) {
        form.NameEdit->setText(Q(c.name));
        form.NumberEdit->setText(Q(c.number));
        EXPECT_EQ(form.OKButton->isEnabled(), c.ok) << c.name << "/" << c.number;
        // The default moves together with OK's enabled state, so exactly one of the two buttons is
        // the default in each row.
        EXPECT_EQ(form.OKButton->isDefault(), c.ok) << c.name << "/" << c.number;
        EXPECT_EQ(form.CancelButton->isDefault(), !c.ok) << c.name << "/" << c.number;
    }
}

TEST_F(DirectoryDialogsTest, CustomCallWritesTrimmedTextsOnlyOnOK) {
    {
        TCustomCallForm form(nullptr, &entry, false, nullptr);
        form.NameEdit->setText(Q("Other"));
        form.CancelButton->click();
        // Cancel ends the form with 2, not with Qt's own Rejected, which is 0. OK gives 1.
        EXPECT_EQ(form.result(), 2);
        // "Other" existed in the edit alone; the entry is not written before OK.
        EXPECT_EQ(entry.Name, Q("Taxi"));
    }
    TCustomCallForm form(nullptr, &entry, false, nullptr);
    // Blanks at the ends are cut, while the one inside "Taxi Nord" stays.
    form.NameEdit->setText(Q("  Taxi Nord "));
    form.NumberEdit->setText(Q("0305555 "));
    form.ScriptFileEdit->setText(Q(" /s/nord.txt"));
    form.MediaFileEdit->setText(Q("/m/nord.wav  "));
    form.OKButton->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(entry.Name, Q("Taxi Nord"));
    EXPECT_EQ(entry.Number, Q("0305555"));
    EXPECT_EQ(entry.ScriptFile, Q("/s/nord.txt"));
    EXPECT_EQ(entry.MediaFile, Q("/m/nord.wav"));
}

TEST_F(DirectoryDialogsTest, CustomCallBrowseReplacesOrKeepsThePath) {
    TCustomCallForm form(nullptr, &entry, false, nullptr);
    QStringList titles;
    QString answer = Q("/chosen/new.txt");
    // Takes the place of the file dialog. The return value says whether a file was chosen, and
    // answer is captured by reference, so the test can change the reply between clicks.
    SetOpenFileHook([&](const TOpenFileRequest &request, QString &chosen) {
        titles << request.Title;
        chosen = answer;
        return !answer.isEmpty();
    });
    form.ScriptFileButton->click();
    EXPECT_EQ(form.ScriptFileEdit->text(), Q("/chosen/new.txt"));
    answer = Q("/chosen/ring.wav");
    form.MediaFileButton->click();
    EXPECT_EQ(form.MediaFileEdit->text(), Q("/chosen/ring.wav"));
    // An empty answer makes the hook return false, as if the user had cancelled. It has also set
    // chosen to an empty text by then, and that must not reach the edits.
    answer.clear();
    form.ScriptFileButton->click();
    form.MediaFileButton->click();
    EXPECT_EQ(form.ScriptFileEdit->text(), Q("/chosen/new.txt"));
    EXPECT_EQ(form.MediaFileEdit->text(), Q("/chosen/ring.wav"));
    // Four titles for four clicks show that the cancelled attempts opened the dialog too, and that
    // each button asks with its own title.
    EXPECT_EQ(titles, (QStringList{Q("Browse for Script File"), Q("Browse for Media File"),
                                   Q("Browse for Script File"), Q("Browse for Media File")}));
}

TEST_F(DirectoryDialogsTest, ExternalEntryReadOnlyAndWritable) {
    EntryAttributes_t attributes;
    attributes.Name = Q("<b>Anna</b>");
    attributes.Extension = Q("202");
    attributes.PhoneNumber = Q("0301");
    attributes.MobileNumber = Q("0171");
    attributes.FaxNumber = Q("0309");
    attributes.EmailAddress = Q("anna@example.org");
    attributes.ReadOnly = true;
    {
        TExternalEntryForm form(nullptr, &attributes, nullptr);
        EXPECT_EQ(form.windowTitle(), Q("Directory Entry Properties"));
        EXPECT_EQ(form.HelpContext(), 16);
        const std::pair<QLineEdit *, const char *> shown[] = {
            {form.NameEdit, "<b>Anna</b>"}, {form.ExtensionEdit, "202"},
            {form.PhoneNumberEdit, "0301"}, {form.MobileNumberEdit, "0171"},
            {form.FaxNumberEdit, "0309"},   {form.EmailAddressEdit, "anna@example.org"}};
        for (const auto &[edit, text] : shown) {
            EXPECT_EQ(edit->text(), Q(text));
            EXPECT_FALSE(edit->isEnabled()) << text;
        }
        // The form is never shown, so isVisible would be false for every widget. isHidden tells
        // whether the button itself was hidden.
        EXPECT_TRUE(form.OKButton->isHidden());
        EXPECT_EQ(form.CancelButton->text(), Q("Close"));
        EXPECT_TRUE(form.CancelButton->isDefault());
        // Calls the handler directly, since the button is hidden. The attributes stay as they
        // were, and Cancel can still end the form with 2.
        form.OKButtonClick();
        EXPECT_EQ(attributes.Name, Q("<b>Anna</b>"));
        form.CancelButton->click();
        EXPECT_EQ(form.result(), 2);
    }
    g_LanguageFile = Path(Q("Pultra.ini"));
    WriteBytes(g_LanguageFile, "[Messages]\nClose=Schliessen\n");
    {
        TExternalEntryForm form(nullptr, &attributes, nullptr);
        EXPECT_EQ(form.CancelButton->text(), Q("Schliessen"));
    }
    // The form reads the flag when it is built, so the writable case needs a new form.
    attributes.ReadOnly = false;
    TExternalEntryForm form(nullptr, &attributes, nullptr);
    EXPECT_TRUE(form.NameEdit->isEnabled());
    EXPECT_FALSE(form.OKButton->isHidden());
    // The language file is still set but translates just "Close", so this caption stays English.
    EXPECT_EQ(form.CancelButton->text(), Q("Cancel"));
    form.NameEdit->setText(Q(" Anna B "));
    form.EmailAddressEdit->setText(Q("ab@example.org "));
    form.OKButton->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(attributes.Name, Q("Anna B"));
    EXPECT_EQ(attributes.EmailAddress, Q("ab@example.org"));
    // An edit that was not touched writes back the same value.
    EXPECT_EQ(attributes.Extension, Q("202"));
}

TEST_F(DirectoryDialogsTest, UserDirectoryLoginStatesAndLayouts) {
    // State 0 can be changed by ticking the box, and 1 shows it ticked and fixed. The other
    // values, 2 and the unlisted 7 alike, show it unticked and fixed. Read-only disables the box
    // in any state.
    const struct {
        int login;
        bool readOnly;
        bool checked, loginEnabled;
    } cases[] = {
        {0, false, false, true},  {1, false, true, false}, {2, false, false, false},
        {7, false, false, false}, {0, true, false, false}, {1, true, true, false},
    };
    for (const auto &c : cases) {
        // The status has to be set before the form is built, because the form copies it into its
        // widgets at that point.
        status.LoginState = c.login;
        status.DoNotDisturb = true;
        auto form = UserForm(c.readOnly);
        const std::string label = std::to_string(c.login) + (c.readOnly ? " read-only" : "");
        EXPECT_EQ(form->LoggedInCheckBox->isChecked(), c.checked) << label;
        EXPECT_EQ(form->LoggedInCheckBox->isEnabled(), c.loginEnabled) << label;
        EXPECT_TRUE(form->DoNotDisturb->isChecked()) << label;
        // The list type is spelled out because the widgets have different classes, and a plain
        // braced list of them would not compile.
        for (QWidget *w : std::initializer_list<QWidget *>{form->DoNotDisturb, form->BarOutgoingCalls,
                                                           form->GroupStatusCheckListBox})
            EXPECT_EQ(w->isEnabled(), !c.readOnly) << label << " " << w->objectName().toStdString();
        // These three edits are disabled in both modes, not just in read-only.
        for (QLineEdit *e : {form->UserNameEdit, form->ExtensionEdit, form->FullNameEdit})
            EXPECT_FALSE(e->isEnabled()) << label;
        EXPECT_EQ(form->CancelButton->isHidden(), c.readOnly) << label;
        // With Cancel hidden, Help moves left from 402 to 334, while OK keeps its place at 210.
        EXPECT_EQ(form->HelpButton->x(), c.readOnly ? 334 : 402) << label;
        EXPECT_EQ(form->OKButton->x(), 210) << label;
        EXPECT_TRUE(form->OKButton->isDefault()) << label;
    }
    // The last row left the user record read-only; this call makes it writable again.
    auto form = UserForm();
    EXPECT_EQ(form->windowTitle(), Q("Directory Entry Properties"));
    EXPECT_EQ(form->HelpContext(), 16);
    EXPECT_EQ(form->UserNameEdit->text(), Q("Extn203"));
    EXPECT_EQ(form->ExtensionEdit->text(), Q("203"));
    EXPECT_EQ(form->FullNameEdit->text(), Q("Carl Dahl"));
    // One item per line of nine fields or more, shown as plain text.
    EXPECT_EQ(Items(form->GroupStatusCheckListBox),
              (QStringList{Q("Main+"), Q("Front Desk-"), Q("<i>Night</i>-")}));
    EXPECT_EQ(form->LineOfItem(2), 3);
    EXPECT_EQ(form->GroupStatusLabel->text(), Q(" Select the &groups you wish to log this user into:"));
    for (const char *name :
         {"UserNameEdit", "ExtensionEdit", "FullNameEdit", "LoggedInCheckBox", "DoNotDisturb",
          "BarOutgoingCalls", "GroupStatusLabel", "GroupStatusCheckListBox", "ForwardingButton", "OKButton",
          "CancelButton", "HelpButton"})
        EXPECT_NE(form->findChild<QWidget *>(Q(name)), nullptr) << name;
}

TEST_F(DirectoryDialogsTest, UserDirectoryGermanLabelGetsABlank) {
    g_LanguageFile = Path(Q("Pultra.ini"));
    WriteBytes(g_LanguageFile, "[Translations]\nUserDirectoryForm.GroupStatusLabel.Caption=Gruppen:\n");
    // The built-in label begins with a blank and this translation does not. The text is used as it
    // stands until the locale is "de", when a blank is put in front.
    EXPECT_EQ(UserForm()->GroupStatusLabel->text(), Q("Gruppen:"));
    g_LocaleExt = Q("de");
    EXPECT_EQ(UserForm()->GroupStatusLabel->text(), Q(" Gruppen:"));
}

TEST_F(DirectoryDialogsTest, UserDirectoryOKWritesBackAndCancelLeavesAll) {
    // Starting logged out keeps the login box enabled, and it lets the change to 1 at the end show
    // that OK wrote it.
    status.LoginState = 0;
    {
        auto form = UserForm();
        form->DoNotDisturb->setChecked(true);
        form->CancelButton->click();
        EXPECT_EQ(form->result(), 2);
        EXPECT_FALSE(status.Changed);
        EXPECT_FALSE(status.DoNotDisturb);
        EXPECT_EQ(lines[0], Q("Main,200,,,,,,,1"));
    }
    {
        // Read-only: OK changes nothing.
        auto form = UserForm(true);
        // Calls the handler directly to show that the read-only form leaves the changed flag unset
        // even when OK runs.
        form->OKButtonClick();
        EXPECT_FALSE(status.Changed);
    }
    auto form = UserForm();
    form->LoggedInCheckBox->setChecked(true);
    form->DoNotDisturb->setChecked(true);
    form->BarOutgoingCalls->setChecked(true);
    // The edit is disabled for the user, but a text set from code is still written back on OK,
    // trimmed.
    form->FullNameEdit->setText(Q(" Carl D. "));
    form->GroupStatusCheckListBox->item(0)->setCheckState(Qt::Unchecked);
    form->GroupStatusCheckListBox->item(1)->setCheckState(Qt::Checked);
    form->OKButton->click();
    EXPECT_EQ(form->result(), 1);
    EXPECT_TRUE(status.Changed);
    EXPECT_EQ(status.LoginState, 1);
    EXPECT_TRUE(status.DoNotDisturb);
    EXPECT_TRUE(status.OutgoingCallsBarred);
    EXPECT_EQ(user.Name, Q("Carl D."));
    EXPECT_EQ(user.KeyName, Q("Extn203"));
    // The ninth field alone changes in the first two lines, 1 to 0 and 0 to 1. "Front Desk" gains
    // quotes when its line is put together again, because it contains a blank. The short line and
    // the tenth field of the last one are kept.
    EXPECT_EQ(lines, (QStringList{Q("Main,200,,,,,,,0"), Q("\"Front Desk\",120,a,b,c,d,e,f,1"), Q("Short,9"),
                                  Q("<i>Night</i>,130,,,,,,,0,extra")}));
}

TEST_F(DirectoryDialogsTest, UserDirectoryForwardingOKMarksChanged) {
    status.Forwarding.ForwardUnconditional = true;
    status.Forwarding.ForwardNumber = Q("204");
    // The runner below captures this by reference, so the test can switch its answer from Cancel
    // (2) to OK (1) between clicks.
    int result = 2;
    QString opened;
    bool readOnlyShown = false;
    // Runs in place of the modal loop: it receives the dialog about to open, can work its widgets,
    // and its return value counts as the dialog's result. The cast gives null for any other kind
    // of dialog, and the recorded name then shows which one opened.
    SetModalRunner([&](QDialog *dialog) {
        auto *forwarding = qobject_cast<TForwardingForm *>(dialog);
        opened = dialog->objectName();
        if (forwarding) {
            readOnlyShown = forwarding->CancelButton->isHidden();
            EXPECT_EQ(forwarding->UnconditionalEdit->text(), Q("204"));
            // Returning 1 alone would not run the forwarding form's own OK handler, so the button
            // is clicked first. The enabled check matters because click does nothing on a disabled
            // button.
            if (result == 1 && forwarding->OKButton->isEnabled())
                forwarding->OKButton->click();
        }
        return result;
    });
    {
        auto form = UserForm();
        form->ForwardingButton->click();
        EXPECT_EQ(opened, Q("ForwardingForm"));
        EXPECT_FALSE(status.Changed) << "Cancel";
        result = 1;
        form->ForwardingButton->click();
        EXPECT_TRUE(status.Changed);
        EXPECT_TRUE(status.Forwarding.Changed);
        EXPECT_FALSE(readOnlyShown);
    }
    // The writable part left this flag true. It has to be cleared, or the last check could not
    // tell whether the read-only form had set it.
    status.Changed = false;
    auto form = UserForm(true);
    form->ForwardingButton->click();
    EXPECT_TRUE(readOnlyShown);
    // The runner still answers 1 here, so the flag stays false because the form is read-only and
    // not because the dialog was cancelled.
    EXPECT_FALSE(status.Changed) << "read-only";
}
