/*
 * Drives the login dialog of a started main form through its widgets and handlers, then checks the
 * outcome in the widgets, the session and profile objects, the disk and the trace log. The fixture
 * starts the form with the modal dialog answered as cancelled and keeps a pointer to the session's
 * login form, which the tests use directly. Message boxes go to a hook that records their text and
 * answers OK, so none waits for a user. Replies of the phone system are handed over as byte
 * buffers, so those tests need no server.
 */
#include "console/settings/Login.h"

#include "console/mainform/PultraForm.h"
#include "console/people/UserList.h"
#include "console/people/UserListForm.h"
#include "console/settings/LoginRules.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "platform/Registry.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeRecords.h"
#include "tests/support/TestText.h"
#include "tests/support/TraceLogMark.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <vector>

namespace {

// The same bytes serve as the template in the program folder and the one in user folder 300.
// Type=Template sets them apart from the Type=Profile files the tests write.
const QByteArray TemplateFile = "[Profile Header]\r\nType=Template\r\nUser Name=\r\n";

} // namespace

class LoginFormTest : public ConsoleTest {
protected:
    // The seams, the template, the language value and both hooks have to be in place before Start,
    // because start-up already brings up the login dialog.
    LoginFormTest() {
        StartUpSeams().SplashTimeMs = 0;
        SessionSeams().ConnectPauseMs = 0;
        WriteBytes(ProgramDir() + Q("/Profiles/AdminTemplate1.pfs"), TemplateFile);
        TRegistry registry(TRegistryRoot::CurrentUser);
        registry.OpenKey(Q("Software\\Ovarn\\Korvo\\Pultra"), true);
        registry.WriteString(Q("Language"), Q("enu"));
        // The hook captures this and writes into boxes, so it must be removed before the fixture
        // goes; the destructor does that.
        SetMessageBoxHook([this](const MessageBoxInfo_t &info) {
            boxes.push_back(info.Text);
            return IDOK;
        });
        // The start-up dialog is cancelled; the tests drive the kept instance.
        SetModalRunner([](QDialog *) { return 2; });
        form = std::make_unique<TPultraForm>();
        form->Start();
        SetModalRunner(nullptr);
        // Borrowed from the form's session. It is valid only as long as form lives and is not
        // deleted here.
        login = form->Session().LoginForm();
    }
    // The form goes first, while the message box hook and boxes still exist for anything it shows
    // on closing. The seams outlive a fixture, so they are put back to default values for the next
    // test.
    ~LoginFormTest() override {
        form.reset();
        SetMessageBoxHook(nullptr);
        StartUpSeams() = TStartUpSeams();
        SessionSeams() = TSessionSeams();
    }
    // The path ends in a slash, so callers append a file or folder name directly.
    QString Profiles() const { return DocumentsDir() + Q("/Ovarn/Korvo/Pultra/Profiles/"); }
    // A profile without an address, listed in the dialog.
    bool AddDeskProfile() {
        // The list is read again only on the refresh, so the file has to be written before it.
        WriteBytes(Profiles() + Q("Desk.pfs"), "[Profile Header]\r\nType=Profile\r\nUser Name=201\r\n");
        login->RefreshProfileList();
        return Listed().contains(Q("Desk"));
    }
    QString AddressOfDesk() {
        // The box is emptied first so that an address from an earlier call can't pass for a new
        // one. The change handler is called directly because choosing the index that is already
        // current emits no change signal.
        login->PBXAddressEdit->clear();
        login->ProfileComboBox->setCurrentIndex(login->ProfileComboBox->findText(Q("Desk")));
        login->ProfileComboBoxChange();
        return login->PBXAddressEdit->text();
    }
    QStringList Listed() const {
        QStringList names;
        for (int i = 0; i < login->ProfileComboBox->count(); ++i)
            names << login->ProfileComboBox->itemText(i);
        return names;
    }

    // Declared before form, so it would be destroyed after it.
    std::vector<QString> boxes;
    std::unique_ptr<TPultraForm> form;
    TLoginForm *login = nullptr;
};

TEST_F(LoginFormTest, UserNamePicksTheProfileFolder) {
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(form->Session().LoginCancelled());
    // Only 201 gets a folder. So 201 leads to its own folder with the new-folder flag off, while
    // 202 falls back to the shared folder with the flag on.
    QDir().mkpath(Profiles() + Q("201"));
    login->UserNameEdit->setText(Q("201"));
    EXPECT_EQ(login->GetProfileDir(), Profiles() + Q("201/"));
    EXPECT_FALSE(form->Profile().NewProfileFolder());
    login->UserNameEdit->setText(Q("202"));
    EXPECT_EQ(login->GetProfileDir(), Profiles());
    EXPECT_TRUE(form->Profile().NewProfileFolder());
    login->UserNameEdit->setText(Q("reception"));
    EXPECT_EQ(login->GetProfileDir(), Profiles());
    // A "User Profiles" value that is no plain folder name stays in the shared folder.
    form->Profile().UserProfilesList().Add(Q("desk=../../etc"));
    // The entry has the form name=folder, so typing desk is what brings the mapped value into
    // play.
    login->UserNameEdit->setText(Q("desk"));
    EXPECT_EQ(login->GetProfileDir(), Profiles());
    EXPECT_TRUE(form->Profile().NewProfileFolder());
}

TEST_F(LoginFormTest, EmptyFolderShowsTheTemplates) {
    QDir().mkpath(Profiles() + Q("300"));
    WriteBytes(Profiles() + Q("300/AdminTemplate1.pfs"), TemplateFile);
    // The check box starts enabled and unchecked, the reverse of what is expected. Entering 300
    // must change both by itself, because its folder holds a template and no profile.
    login->ShowTemplatesCheckBox->setEnabled(true);
    login->ShowTemplatesCheckBox->setChecked(false);
    login->UserNameEdit->setText(Q("300"));
    EXPECT_TRUE(login->ShowTemplatesCheckBox->isChecked());
    EXPECT_FALSE(login->ShowTemplatesCheckBox->isEnabled());
    EXPECT_EQ(Listed(), QStringList{Q("AdminTemplate1")});
}

TEST_F(LoginFormTest, AProfileWithoutAddressTakesTheSitesDefaultAddress) {
    const auto config = [](const char *server) {
        return "<?xml version=\"1.0\"?>\n<Pultra><HollexServer>" + QByteArray(server) +
               "</HollexServer></Pultra>\n";
    };
    // The sources are added from the lowest rank up: no file, then the older folder, then the site
    // folder. With the site file written first, the older one would never show. Each call must
    // pick up the files as they are at that moment, without a restart.
    ASSERT_TRUE(AddDeskProfile());
    EXPECT_EQ(AddressOfDesk(), QString());
    // An older installation's file in the folder above the program folder is still read.
    WriteBytes(ProgramDir() + Q("/../PultraConfig.xml"), config("10.2.2.2"));
    EXPECT_EQ(AddressOfDesk(), Q("10.2.2.2"));
    // The site's file comes first.
    WriteBytes(SiteDir() + Q("/PultraConfig.xml"), config("10.3.3.3_backup"));
    EXPECT_EQ(AddressOfDesk(), Q("10.3.3.3"));
    // The example the package ships gives the address its comment and the manual page document.
    QFile::remove(SiteDir() + Q("/PultraConfig.xml"));
    // QFile::copy does not overwrite an existing file, which is why the site file is removed
    // beforehand.
    ASSERT_TRUE(QFile::copy(Q(PULTRA_SOURCE_DIR "/resources/examples/PultraConfig.xml"),
                            SiteDir() + Q("/PultraConfig.xml")));
    EXPECT_EQ(AddressOfDesk(), Q("pbx.example.com"));
}

// A site file that gives no address leaves the box empty, and the log of that start says which file
// and what is wrong with it, with or without -debug.
TEST_F(LoginFormTest, ASiteFileThatGivesNoAddressIsSaidInTheLog) {
    ASSERT_TRUE(AddDeskProfile());
    const QString file = SiteDir() + Q("/PultraConfig.xml");
    // Why is matched as a part of the log line. The two parser messages stop before their closing
    // bracket, so whatever follows there is not compared.
    const struct {
        const char *Case;
        QByteArray Bytes;
        const char *Why;
    } cases[] = {
        {"no root element", "<?xml version=\"1.0\"?>\n", "is not well-formed XML (No document element found"},
        {"malformed", "<Pultra><HollexServer>10.1.1.1</Pultra>\n",
         "is not well-formed XML (Start-end tags mismatch"},
        {"another root element", "<Config><HollexServer>10.1.1.1</HollexServer></Config>\n",
         "has the root element <Config>, not <Pultra>"},
        {"no HollexServer", "<Pultra><Server>10.1.1.1</Server></Pultra>\n",
         "has no address in <HollexServer> under <Pultra>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        WriteBytes(file, c.Bytes);
        const TTraceLogMark mark;
        EXPECT_EQ(AddressOfDesk(), QString());
        // For the third case the line is the fixed prefix, the full file path, a space and "has
        // the root element <Config>, not <Pultra>".
        const QString line = Q("Error while reading PultraConfig.xml: ") + file + Q(" ") + Q(c.Why);
        EXPECT_TRUE(mark.Text().contains(line)) << mark.Text().toStdString();
    }
}

TEST_F(LoginFormTest, OKMovesTheProfileFromTheOlderFolder) {
    QDir().mkpath(Profiles() + Q("201"));
    WriteBytes(Profiles() + Q("Desk.pfs"), "[Profile Header]\r\nType=Profile\r\nPBX Address=10.1.1.1\r\n");
    // A dotted address needs no name lookup, so the results of OK can be checked right after the
    // click without pumping events.
    login->PBXAddressEdit->setText(Q("10.1.1.1"));
    login->UserNameEdit->setText(Q("201"));
    login->UserPasswordEdit->setText(Q("pw"));
    // The folder in use is new: the older shared folder is listed and OK moves the chosen profile.
    form->Profile().SetNewProfileFolder(true);
    // The flag is set after the user name because a lookup for 201, whose folder exists, turns it
    // off. The refresh then lists the shared folder, where Desk still lies.
    login->RefreshProfileList();
    ASSERT_TRUE(Listed().contains(Q("Desk")));
    login->ProfileComboBox->setCurrentIndex(login->ProfileComboBox->findText(Q("Desk")));
    login->OKButtonClick();
    EXPECT_TRUE(QFile::exists(Profiles() + Q("201/Desk.pfs")));
    EXPECT_FALSE(QFile::exists(Profiles() + Q("Desk.pfs")));
    // The login has to go on with the file in its new place, not with the path that was listed.
    EXPECT_EQ(form->Session().LoginInfo().ProfilePath, Profiles() + Q("201/Desk.pfs"));
}

TEST_F(LoginFormTest, EntryChecks) {
    // 300 is above 255, the highest value a part of a dotted address can have.
    login->PBXAddressEdit->setText(Q("10.0.0.300"));
    login->UserNameEdit->setText(Q("201"));
    login->OKButtonClick();
    // Not a dotted address: looked up as a name, which finds none.
    ASSERT_TRUE(PumpEventsUntil([&] { return !boxes.empty(); }, 30000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith(Q("Please enter a valid IP address or Domain Name")));
    login->PBXAddressEdit->setText(Q("10.0.0.5"));
    login->UserNameEdit->setText(Q(" "));
    login->OKButtonClick();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].startsWith(Q("Please enter User Name.")));
    // A host name that resolves lets an empty user name through.
    login->PBXAddressEdit->setText(Q("localhost/site"));
    login->UserNameEdit->setText(QString());
    login->OKButtonClick();
    // The name is looked up off the GUI thread: OK returns before the answer is in.
    EXPECT_NE(form->Session().LoginInfo().Address, Q("127.0.0.1"));
    ASSERT_TRUE(
        PumpEventsUntil([&] { return form->Session().LoginInfo().Address == Q("127.0.0.1"); }, 30000));
    // Still the two earlier boxes: the empty user name raised none.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(form->Session().LoginInfo().Address, Q("127.0.0.1"));
    EXPECT_EQ(form->Session().LoginInfo().InstancePath, Q("site"));
    EXPECT_EQ(form->Session().LoginInfo().TypedAddress, Q("localhost/site"));
    EXPECT_EQ(form->Session().LoginInfo().StatusText, Q("Login in progress.  Please wait..."));
}

TEST_F(LoginFormTest, UserList2Lines) {
    // Set before the reply is processed, because the line matching this name supplies the
    // remembered extension and the profile folder, 201 for alice.
    login->UserNameEdit->setText(Q("alice"));
    // Of five lines three are kept. The one without a user name and bob's without an extension are
    // dropped; the name of 70 letters is cut to 63; carol's line stays although it has no full
    // name.
    const std::string reply = std::string("alice,201,Alice A\r\n,202,No Name\r\nbob,,Bob\r\n")
                                  .append(70, 'c')
                                  .append(",203,Long\r\ncarol,204\r\n");
    login->ProcessUserList2(reinterpret_cast<const std::uint8_t *>(reply.data()),
                            static_cast<int>(reply.size()));
    TUserList *list = login->UserList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->GetEntry(0)->FullName(), Q("Alice A"));
    EXPECT_EQ(list->GetEntry(1)->UserName().size(), 63);
    EXPECT_EQ(list->GetEntry(2)->Extension(), Q("204"));
    EXPECT_EQ(login->RememberedExtension(), Q("201"));
    EXPECT_TRUE(QFileInfo(Profiles() + Q("201")).isDir());
}

// The pick takes the name field, whether the operator clicked a row or typed the name.
TEST_F(LoginFormTest, TheUserListPickFillsTheUserNameFromTheNameField) {
    const std::string reply = "alice,201,Alice A\r\ncarol,204,Carol C\r\n";
    login->ProcessUserList2(reinterpret_cast<const std::uint8_t *>(reply.data()),
                            static_cast<int>(reply.size()));
    const struct {
        const char *Typed;
        int Row; // clicked after typing; -1 for none
        const char *Expected;
    } cases[] = {{"carol", -1, "carol"}, {"", 0, "alice"}};
    for (const auto &c : cases) {
        // A name that is in neither case, so the expected text can only come from the pick.
        login->UserNameEdit->setText(Q("someone"));
        // The runner captures the loop's case by reference and is therefore removed again before
        // the next round. It returns 2 for a dialog other than the user list and 1 to accept the
        // pick.
        SetModalRunner([&](QDialog *dialog) {
            auto *list = qobject_cast<TUserListForm *>(dialog);
            if (!list)
                return 2;
            list->NameEdit->setText(Q(c.Typed));
            // Selecting row 0 has to put alice into the name field, which was just set to empty
            // text.
            if (c.Row >= 0)
                list->NameNumLvSelectItem(c.Row);
            return 1;
        });
        login->ShowUserList();
        SetModalRunner(nullptr);
        EXPECT_EQ(login->UserNameEdit->text(), Q(c.Expected)) << c.Typed;
    }
}

TEST_F(LoginFormTest, CountdownStartsFromTheInterval) {
    login->SetReconnectInterval(1000);
    // The start value is in proportion to the interval: 1000 gives 60 and 3000 gives 180.
    EXPECT_EQ(login->CountdownStart(), 60);
    login->SetReconnectInterval(3000);
    EXPECT_EQ(login->CountdownStart(), 180);
}

TEST_F(LoginFormTest, OwnUserInfo3IsReadAsTheUtf16TextThePhoneSystemSends) {
    const std::vector<std::uint8_t> reply = FakeRecords::Utf16BE(
        FakeRecords::Line({{0, Q("Extn201")}, {67, Q("07700900123")}, {68, Q("1")}, {70, Q("1")}}));
    // The length passed is in bytes, two for each UTF-16 code unit, not in characters.
    login->ProcessUserInfo3(reply.data(), static_cast<int>(reply.size()));
    EXPECT_EQ(form->Profile().UserForwarding().MobileTwinningNumber, Q("07700900123"));
    EXPECT_TRUE(form->Profile().UserForwarding().MobileTwinning);
    EXPECT_FALSE(form->Profile().UserForwarding().IntFwdUnconditional);
    EXPECT_TRUE(form->Profile().UserForwarding().IntFwdBusyNoAnswer);
}

TEST_F(LoginFormTest, ExpandedTheProfileComboBoxSitsInsideItsFrameAndTheBoxesDoNotOverlap) {
    ASSERT_NE(login, nullptr);
    login->show();
    // The button reads Compact while the dialog is expanded, so it is clicked only when the dialog
    // opened in its compact size.
    if (login->CompExpBtn->text() != Q("Compact"))
        login->CompExpBtnClick();
    ASSERT_TRUE(login->ProfileSettingsGroupBox->isVisible());
    QStyleOptionGroupBox option;
    option.initFrom(login->ProfileSettingsGroupBox);
    option.text = login->ProfileSettingsGroupBox->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The style works out where the frame and the title are drawn, in the group box's own
    // coordinates. These can be compared with the combo box's geometry, which is relative to its
    // parent.
    const QRect frame = login->ProfileSettingsGroupBox->style()->subControlRect(
        QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, login->ProfileSettingsGroupBox);
    const QRect label = login->ProfileSettingsGroupBox->style()->subControlRect(
        QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, login->ProfileSettingsGroupBox);
    const QRect combo = login->ProfileComboBox->geometry();
    // Coordinates grow downwards, so the larger value is the lower edge: the combo box must clear
    // both the frame's top and the title.
    EXPECT_GT(combo.top(), std::max(frame.top(), label.bottom())) << combo.top();
    EXPECT_LT(combo.bottom(), frame.bottom());
    EXPECT_LE(login->ProfileSettingsGroupBox->geometry().bottom(),
              login->TelephonyGroupBox->geometry().top());
    EXPECT_LE(login->TelephonyGroupBox->geometry().bottom(), login->FormPanel->height());
    EXPECT_GE(login->ErrorMessage->y(), login->FormPanel->height());
    // Compact and back keeps the same places.
    login->CompExpBtnClick();
    login->CompExpBtnClick();
    EXPECT_EQ(login->ProfileComboBox->geometry(), combo);
}

// A user name shown already leaves the password to type: Return after it logs in. Without one the
// user name comes first.
TEST_F(LoginFormTest, TheFocusIsInThePasswordWhenTheUserNameIsShown) {
    ASSERT_NE(login, nullptr);
    const struct {
        const char *user;
        QLineEdit *focus;
    } cases[] = {{"Extn201", login->UserPasswordEdit}, {"", login->UserNameEdit}};
    for (const auto &c : cases) {
        login->UserNameEdit->setText(Q(c.user));
        login->show();
        // focusWidget names the child that holds the focus within the dialog even if the window is
        // not the active one, so the check does not depend on window activation.
        EXPECT_TRUE(PumpEventsUntil([&] { return login->focusWidget() == c.focus; }, 5000))
            << c.user << ": "
            << (login->focusWidget() ? qPrintable(login->focusWidget()->objectName()) : "none");
        login->hide();
        // The dialog must really be hidden before the next round, as it is the next show that has
        // to place the focus anew.
        ASSERT_TRUE(PumpEventsUntil([&] { return !login->isVisible(); }, 5000));
    }
}
