// The console with the English language file it ships ("resources/Langs/enu"), which carries
// messages but no "Translations": every form and dialog keeps the caption and texts it is built with
// (each is made once without a language file and once with the shipped one, and both show the same),
// the kept dialogs keep their titles at every use, the main window loses no menu or control text, and
// the login dialog's reconnect countdown shows its seconds.
#include "console/Localeutil.h"
#include "console/about/AboutFormUnit.h"
#include "console/about/SplashScreenUnit.h"
#include "console/calls/Annotation.h"
#include "console/calls/CallHistoryFrame.h"
#include "console/calls/Dialpad.h"
#include "console/calls/Forward.h"
#include "console/calls/Fwdfollowme.h"
#include "console/calls/Grouppage.h"
#include "console/calls/Groupstatus.h"
#include "console/calls/Makecall.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Parkslotsettings.h"
#include "console/calls/Parkslotsettingslist.h"
#include "console/calls/Queuesettings2.h"
#include "console/calls/Queuesettingslist.h"
#include "console/calls/Sendmsgext.h"
#include "console/calls/Speeddial.h"
#include "console/calls/Vmtransferform.h"
#include "console/calls/Voicemesgboxunit.h"
#include "console/collab/ConferenceInfoUnit.h"
#include "console/collab/ConferenceRoomFormUnit.h"
#include "console/collab/ConferenceUsersFormUnit.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/PultraFormControls.h"
#include "console/people/BLFGroupForm.h"
#include "console/people/BLFGroupSettingsList.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/CustomCallForm.h"
#include "console/people/Directory.h"
#include "console/people/ExternalEntryForm.h"
#include "console/people/UserDirectoryForm.h"
#include "console/people/UserListForm.h"
#include "console/people/UserStatus.h"
#include "console/settings/ChangePassword.h"
#include "console/settings/HollexBrowseForm.h"
#include "console/settings/Login.h"
#include "console/settings/LoginRules.h"
#include "console/settings/Options.h"
#include "console/widgets/MessageBox.h"
#include "platform/Component.h"
#include "platform/StringList.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeBLFManagerHost.h"
#include "tests/support/FakeCallDialogHost.h"
#include "tests/support/FakeCallFrameHost.h"
#include "tests/support/FakeConferenceRoomHost.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/TestText.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Limit in milliseconds for a single wait on the event loop. The countdown test nests one such
// wait inside a longer one, so its outer limit is a multiple of this.
constexpr int kWaitMs = 5000;

// The path starts at PULTRA_SOURCE_DIR, a string joined at compile time, so the file comes from
// the source tree and not from an installed copy. A file that cannot be opened gives the same
// empty array as an empty file, and the caller has to check for that.
QByteArray ShippedFile(const char *code) {
    QFile file(Q(PULTRA_SOURCE_DIR "/resources/Langs/") + Q(code) + Q("/Data/Pultra.ini"));
    // Opened without the Text flag, so line endings arrive as they stand in the file and the copy
    // written for the console has the same bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a form shows the operator: its title, and each label, button, group box, tab, menu and menu
// item text, in the order of its widget tree.
struct TShownTexts {
    QString Title;
    std::vector<std::pair<QString, QString>> Texts; // where, text
};

// findChildren() walks the whole tree below the form, so controls on tab pages and in nested
// panels are included, while the form itself gives only its title. Two forms built by the same
// code list their texts in the same order, which lets a caller compare two results index by index.
// The strings are copies and outlive the form.
TShownTexts ShownTexts(const QWidget *form) {
    TShownTexts shown{form->windowTitle(), {}};
    // The first half of a pair is the class name, a space and the object name: a QPushButton named
    // "Ok" is listed as "QPushButton Ok", and an unnamed one as "QPushButton " with nothing after
    // the space. The main window test splits at that space to get the name back, so the format
    // must stay the same in both places.
    const auto add = [&](const QObject *object, const QString &text) {
        shown.Texts.emplace_back(QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') +
                                     object->objectName(),
                                 text);
    };
    for (const QObject *object : form->findChildren<QObject *>()) {
        // None of these five widget classes derives from another, so the order of the casts does
        // not matter. Controls of other kinds, such as edit fields and lists, match no branch and
        // are left out.
        if (const auto *label = qobject_cast<const QLabel *>(object))
            add(label, label->text());
        else if (const auto *button = qobject_cast<const QAbstractButton *>(object))
            add(button, button->text());
        else if (const auto *box = qobject_cast<const QGroupBox *>(object))
            add(box, box->title());
        else if (const auto *tabs = qobject_cast<const QTabWidget *>(object))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs, tabs->tabText(i));
        else if (const auto *menu = qobject_cast<const QMenu *>(object)) {
            // A submenu counts twice: once by its own title and once as an item of the menu that
            // holds it. An action is reached only through a menu's item list, so one that sits in
            // no menu is not listed.
            add(menu, menu->title());
            for (const QAction *item : menu->actions())
                if (!item->isSeparator())
                    add(item, item->text());
        }
    }
    return shown;
}

// The main window's widget tree alone, with the texts it is built with.
struct TBuiltControls {
    // Members are destroyed in reverse order, so the owner, declared first, is still there when
    // the controls and the window go.
    TComponent Owner{nullptr, QStringLiteral("PultraForm")};
    QMainWindow Form;
    TPultraFormControls Controls;
    TBuiltControls() { Controls.BuildControls(&Form, &Owner); }
};

// googletest makes a new fixture for each test, so each has its own hosts, window and login. The
// hosts are public because the form table reaches them through a ShippedLanguage reference: the
// class that TEST_F derives may use protected members of its own object, but not those of a
// reference to the base type.
class ShippedLanguage : public ::testing::Test {
public:
    // The forms' hosts, as the table below reaches them.
    FakeCallDialogHost dialogHost;
    FakeCallFrameHost frameHost;
    FakeBLFManagerHost lampHost;
    FakeConferenceRoomHost roomHost;

protected:
    // The order matters: check the shipped file, write it and the profile, log in, then fill the
    // dialog host. A failed ASSERT here makes googletest skip the test body, so no test runs on a
    // half-prepared window.
    void SetUp() override {
        const QByteArray shipped = ShippedFile("enu");
        // This must come before the next check, since an empty array contains no "[Translations]"
        // either and would pass it with nothing read.
        ASSERT_FALSE(shipped.isEmpty());
        // The premise of these tests. With a translation section a text could rightly differ from
        // the one a form is built with.
        ASSERT_FALSE(shipped.contains("[Translations]"));
        window.WriteLanguageFile(Q("enu"), shipped);
        // Group List names the groups, and the other keys begin with a group's name: Desk leads to
        // "Desk Group Members" and "Desk Group Numbers". The group has one member, Extn202, with
        // the number 202.
        window.AppendToProfile("[BLF Groups]\r\nGroup List=Desk\r\nDesk Group Members=Extn202\r\n"
                               "Desk Group Numbers=202\r\n");
        ASSERT_TRUE(window.LogIn());
        // Proves that the login chose the copied file. If the path were empty, both builds of a
        // form would run without a language file and their comparison would show nothing.
        ASSERT_TRUE(g_LanguageFile.endsWith(Q("/Langs/enu/Data/Pultra.ini"))) << g_LanguageFile.toStdString();
        // The engine belongs to the logged-in window, so the host can borrow it only once the
        // login is through.
        dialogHost.engine = window.Form().TelephonyEngine;
        dialogHost.UseFixtureUsers();
        dialogHost.UseFixtureGroups();
        dialogHost.UseFixtureDirectory();
    }

    // Declared after the hosts, so the window is destroyed before them.
    LoggedInMainWindow window;
};

// One form of the console: how it is made and shown, and the title it must show (empty: the one it
// is built with).
struct TFormCase {
    const char *Name;
    const char *Title;
    // Called twice for each case, so it has to make the form and its record afresh each time and
    // leave nothing behind for the second call. The lambdas return pointers to their own form
    // types, which convert to QWidget; its virtual destructor then destroys the whole form.
    std::function<std::unique_ptr<QWidget>(ShippedLanguage &)> Make;
};

// The record a dialog edits, made before the dialog and freed after it.
template <typename Record> struct TRecordHolder { std::unique_ptr<Record> Held; };

// Base classes are built in the order listed and destroyed in reverse. The holder comes first, so
// the record exists before the form's constructor gets a pointer to it and is freed only after the
// form's destructor has run. As a data member the record would be freed before the form's base
// destructor, leaving the form with a dead pointer there.
template <typename Form, typename Record> class TWithRecord : private TRecordHolder<Record>, public Form {
public:
    template <typename... Args>
    explicit TWithRecord(std::unique_ptr<Record> record, Args &&...args)
        : TRecordHolder<Record>{std::move(record)}, Form(std::forward<Args>(args)...) {}
};

// For forms whose constructor takes two pointers, here null, then the record, then anything else.
// MakeWith<TGroupPageForm>(record, host) therefore calls TGroupPageForm(nullptr, nullptr, raw,
// host). Record and Args are deduced, so a caller names only the form. Forms with another argument
// order build a TWithRecord themselves.
template <typename Form, typename Record, typename... Args>
std::unique_ptr<QWidget> MakeWith(std::unique_ptr<Record> record, Args &&...args) {
    // Moving a unique_ptr hands over the object without relocating it, so this pointer still holds
    // once the record is in the form.
    Record *raw = record.get();
    return std::make_unique<TWithRecord<Form, Record>>(std::move(record), nullptr, nullptr, raw,
                                                       std::forward<Args>(args)...);
}

// Returned by value, so each caller gets its own entry and may change it, as the read-only entry
// case does with Type.
EntryAttributes_t PhoneSystemUser() {
    EntryAttributes_t user;
    user.Type = 5;
    user.KeyName = Q("Extn202");
    user.Name = Q("Anna Berg");
    user.Extension = Q("202");
    return user;
}

} // namespace

// Each case is built twice, first with g_LanguageFile empty and then with the shipped path, and
// the two sets of texts are compared. A new form needs only a row in the table.
TEST_F(ShippedLanguage, EveryFormKeepsTheCaptionAndTextsItIsBuiltWith) {
    const TFormCase forms[] = {
        {"login", "Hollex Pultra / Login",
         [](ShippedLanguage &) { return std::make_unique<TLoginForm>(nullptr, nullptr); }},
        {"call note", "Annotate Call",
         [](ShippedLanguage &) { return MakeWith<TAnnotationForm>(std::make_unique<AnnotationInfo_t>()); }},
        {"send message", "Send Message",
         [](ShippedLanguage &) {
             return MakeWith<TSendMessageFormExt>(std::make_unique<SendMessageInfo_t>());
         }},
        {"change password", "Change Administrator Password",
         [](ShippedLanguage &) {
             // This constructor takes the record as its second argument after the parent, so
             // MakeWith, which puts two null pointers first, does not fit.
             auto info = std::make_unique<ChangePasswordInfo_t>();
             ChangePasswordInfo_t *raw = info.get();
             return std::make_unique<TWithRecord<TChangePasswordForm, ChangePasswordInfo_t>>(
                 std::move(info), nullptr, raw, nullptr);
         }},
        {"local entry", "Edit Hollex Pultra Local Directory Entry",
         [](ShippedLanguage &) {
             auto entry = std::make_unique<CustomCallEntry_t>(
                 CustomCallEntry_t{Q("Taxi"), Q("0301234"), QString(), QString()});
             CustomCallEntry_t *raw = entry.get();
             return std::make_unique<TWithRecord<TCustomCallForm, CustomCallEntry_t>>(
                 std::move(entry), nullptr, raw, false, nullptr);
         }},
        {"read-only entry", "Directory Entry Properties",
         [](ShippedLanguage &) {
             auto entry = std::make_unique<EntryAttributes_t>(PhoneSystemUser());
             entry->Type = 1;
             EntryAttributes_t *raw = entry.get();
             return std::make_unique<TWithRecord<TExternalEntryForm, EntryAttributes_t>>(
                 std::move(entry), nullptr, raw, nullptr);
         }},
        {"user directory", "Directory Entry Properties",
         [](ShippedLanguage &test) {
             // The form takes three pointers, but TWithRecord keeps one record alive. Bundling the
             // three objects in one struct gives them all the lifetime the form needs.
             struct TRecords {
                 EntryAttributes_t User = PhoneSystemUser();
                 UserStatus_t Status;
                 QStringList Lines;
             };
             auto records = std::make_unique<TRecords>();
             TRecords *raw = records.get();
             return std::make_unique<TWithRecord<TUserDirectoryForm, TRecords>>(
                 std::move(records), nullptr, &raw->User, &raw->Status, &raw->Lines, nullptr,
                 test.dialogHost);
         }},
        {"busy-lamp group", "Edit BLF Group Properties / Sales, UK",
         [](ShippedLanguage &) {
             auto names = new TStringList;
             names->Add(Q("Anna Berg"));
             auto numbers = new TStringList;
             numbers->Add(Q("202"));
             // The name given here is expected in the title after the slash, so the case also
             // shows that a comma in a group name comes through unchanged.
             auto entry = std::make_unique<TBLFGroupSettingsListEntry>(Q("Sales, UK"), names, numbers);
             TBLFGroupSettingsListEntry *raw = entry.get();
             return std::make_unique<TWithRecord<TBLFGroupForm, TBLFGroupSettingsListEntry>>(
                 std::move(entry), nullptr, nullptr, false, raw);
         }},
        {"busy-lamp member", "Edit BLF Group Member Properties / Extn202",
         [](ShippedLanguage &) {
             auto record = std::make_unique<SpeedDialInfo_t>(SpeedDialInfo_t{Q("Extn202"), Q("202")});
             SpeedDialInfo_t *raw = record.get();
             return std::make_unique<TWithRecord<TSpeedDialForm, SpeedDialInfo_t>>(std::move(record), nullptr,
                                                                                   nullptr, false, raw);
         }},
        {"voicemail transfer, twice", "Voicemail",
         [](ShippedLanguage &test) {
             auto record = std::make_unique<VMTransferInfo_t>();
             VMTransferInfo_t *raw = record.get();
             auto form = std::make_unique<TWithRecord<TVMTransfer, VMTransferInfo_t>>(
                 std::move(record), nullptr, test.dialogHost);
             // The console keeps one for the run and fills it at every use.
             form->updateVMTransferFrom(raw, nullptr);
             // The texts are read after this second fill, so a title that survives the first use
             // but is lost at the next one is caught.
             form->updateVMTransferFrom(raw, nullptr);
             return form;
         }},
        {"voicemail boxes", "",
         [](ShippedLanguage &test) {
             auto boxes = std::make_unique<QStringList>(QStringList{Q("Main")});
             QStringList *raw = boxes.get();
             auto form = std::make_unique<TWithRecord<TVoiceMesgBoxForm, QStringList>>(
                 std::move(boxes), nullptr, raw, test.dialogHost);
             // The test itself shows no form, so this handler is called directly, before the texts
             // are read.
             form->OnVoiceMesgBoxShow();
             return form;
         }},
        {"dial pad", "Dial Pad",
         [](ShippedLanguage &test) {
             return MakeWith<TDialPadForm>(std::make_unique<DialPadInfo_t>(), test.dialogHost, Q("Dial Pad"));
         }},
        {"make call", "",
         [](ShippedLanguage &test) {
             return MakeWith<TMakeCallForm>(std::make_unique<MakeCallInfo_t>(), test.dialogHost);
         }},
        {"group page", "Group Page",
         [](ShippedLanguage &test) {
             return MakeWith<TGroupPageForm>(std::make_unique<GroupPageInfo_t>(), test.dialogHost);
         }},
        {"group status", "Group Service Status",
         [](ShippedLanguage &) {
             // The record is a single bool: the form receives a bool pointer, and the holder keeps
             // the flag alive as it would a larger record.
             return MakeWith<TGroupStatusForm>(std::make_unique<bool>(true), std::string("Main"));
         }},
        {"forwarding", "Forwarding Status",
         [](ShippedLanguage &test) {
             auto status = std::make_unique<ForwardingStatus_t>();
             ForwardingStatus_t *raw = status.get();
             return std::make_unique<TWithRecord<TForwardingForm, ForwardingStatus_t>>(
                 std::move(status), nullptr, nullptr, false, raw, test.dialogHost);
         }},
        {"forwarding destination", "Forward \\ Follow-me Number",
         [](ShippedLanguage &test) {
             return MakeWith<TFwdFollowMeForm>(std::make_unique<FwdFollowMeFlags_t>(), test.dialogHost);
         }},
        {"queue", "",
         [](ShippedLanguage &) {
             auto entry =
                 std::make_unique<TQueueSettingsListEntry>(Q("Sales"), 0, true, true, 3, 90, QString());
             TQueueSettingsListEntry *raw = entry.get();
             return std::make_unique<TWithRecord<TQueueSettingsForm, TQueueSettingsListEntry>>(
                 std::move(entry), nullptr, nullptr, false, nullptr, 0, raw);
         }},
        {"park slot", "",
         [](ShippedLanguage &) {
             auto entry = std::make_unique<TParkSlotSettingsListEntry>(Q("701"), 0);
             TParkSlotSettingsListEntry *raw = entry.get();
             return std::make_unique<TWithRecord<TParkSlotSettingsForm, TParkSlotSettingsListEntry>>(
                 std::move(entry), nullptr, nullptr, false, 0, raw);
         }},
        {"user list", "User List",
         [](ShippedLanguage &test) {
             // No record holder is needed here, because the list is the one that SetUp filled and
             // the fixture's host owns it for the length of the test.
             return std::make_unique<TUserListForm>(nullptr, test.dialogHost.users.get(), nullptr);
         }},
        {"phone-system browse", "Hollex Control Units",
         [](ShippedLanguage &) {
             auto info = std::make_unique<HollexBrowseInfo_t>();
             HollexBrowseInfo_t *raw = info.get();
             return std::make_unique<TWithRecord<THollexBrowseForm, HollexBrowseInfo_t>>(
                 std::move(info), nullptr, raw, nullptr);
         }},
        {"options", "Configure Preferences",
         [](ShippedLanguage &) {
             return std::make_unique<TOptionsForm>(nullptr, nullptr, nullptr, TOptionsContext{});
         }},
        {"conference rooms", "Conference Rooms",
         [](ShippedLanguage &test) { return std::make_unique<TConferenceRoomForm>(nullptr, test.roomHost); }},
        {"conference users", "Select Conference Users",
         [](ShippedLanguage &) {
             auto room = std::make_unique<TConferenceRoom>(Q("Room 1"), QString(), QString());
             TConferenceRoom *raw = room.get();
             return std::make_unique<TWithRecord<TConferenceUsersForm, TConferenceRoom>>(
                 std::move(room), nullptr, nullptr, raw);
         }},
        {"about", "About Pultra",
         [](ShippedLanguage &) { return std::make_unique<TAboutForm>(nullptr, nullptr); }},
        {"splash", "", [](ShippedLanguage &) { return std::make_unique<TSplashScreen>(nullptr); }},
        {"message box", "Hollex Pultra",
         [](ShippedLanguage &) {
             return std::make_unique<TMessageBoxForm>(
                 nullptr, false, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION, Q("Hollex Pultra"), Q("Save?"));
         }},
        {"held calls", "",
         [](ShippedLanguage &test) { return std::make_unique<TOnHold>(nullptr, nullptr, test.frameHost); }},
        {"call history", "",
         [](ShippedLanguage &test) {
             // One fake object stands in for both host parameters; the busy-lamp case below does
             // the same with its own fake.
             return std::make_unique<TCallHistory>(nullptr, nullptr, test.frameHost, test.frameHost);
         }},
        {"busy lamps", "",
         [](ShippedLanguage &test) {
             return std::make_unique<TBLFManager>(nullptr, test.lampHost, test.lampHost);
         }},
    };
    // The path is a global that the loop empties for every case, so it is kept here to be put
    // back.
    const QString shipped = g_LanguageFile;
    for (const TFormCase &c : forms) {
        SCOPED_TRACE(c.Name);
        // Emptied before the form is made, since texts are translated while a form is being built
        // or filled; afterwards it would be too late to get the plain ones.
        g_LanguageFile.clear();
        // The temporary form is destroyed at the end of this statement, so the first form is gone
        // before the second is made. Only the copied texts remain.
        const TShownTexts built = ShownTexts(c.Make(*this).get());
        g_LanguageFile = shipped;
        const std::unique_ptr<QWidget> form = c.Make(*this);
        const TShownTexts shown = ShownTexts(form.get());
        // Cases with an empty expected title skip this check; the comparison with the first build
        // still covers them.
        if (*c.Title) {
            EXPECT_EQ(shown.Title, Q(c.Title));
        }
        // The two title checks complement each other: the fixed title catches a caption missing
        // from both builds, and this one catches a difference between them.
        EXPECT_EQ(shown.Title, built.Title);
        // The loop below indexes both lists, so their lengths must agree. A mismatch ends the
        // whole test, including the cases still to come, but g_LanguageFile already holds the
        // shipped path again by then.
        ASSERT_EQ(shown.Texts.size(), built.Texts.size());
        // A form may put blanks around a text after every translation.
        for (std::size_t i = 0; i < built.Texts.size(); ++i)
            EXPECT_EQ(shown.Texts[i].second.trimmed().toStdString(),
                      built.Texts[i].second.trimmed().toStdString())
                << built.Texts[i].first.toStdString();
    }
    g_LanguageFile = shipped;
}

// The main window was translated with the shipped file at the login; a menu, menu item or button
// text it was built with is still there (its labels are status texts that the session sets).
TEST_F(ShippedLanguage, TheMainWindowKeepsEveryTextItIsBuiltWith) {
    TPultraForm &form = window.Form();
    EXPECT_FALSE(form.windowTitle().isEmpty());
    // A second, separate widget tree supplies the reference texts while the logged-in window stays
    // as it is.
    const TBuiltControls built;
    const TShownTexts plain = ShownTexts(&built.Form);
    int compared = 0;
    for (const auto &[where, text] : plain.Texts) {
        // Takes everything after the first space, so "QAction Exit" gives "Exit". An unnamed
        // control gives an empty string and is passed over, because it could not be found again by
        // name.
        const QString name = where.section(QLatin1Char(' '), 1);
        if (text.isEmpty() || name.isEmpty())
            continue;
        // A name that is not found gives null, which fails all three casts and is skipped without
        // a failure, as are labels, group boxes and tabs. The count after the loop keeps such
        // skips from hiding a broken lookup.
        const QObject *control = form.findChild<QObject *>(name);
        QString now;
        if (const auto *item = qobject_cast<const QAction *>(control))
            now = item->text();
        else if (const auto *menu = qobject_cast<const QMenu *>(control))
            now = menu->title();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(control))
            now = button->text();
        else
            continue;
        ++compared;
        // Only a lost text fails. Equality is not asked for, so a text that the session has
        // changed since the login still passes.
        EXPECT_FALSE(now.isEmpty()) << where.toStdString();
    }
    // Without this lower bound the test would pass even if no control had been matched.
    EXPECT_GT(compared, 100);
}

// The countdown's keys have no numbers; the shipped file gives them their places.
TEST_F(ShippedLanguage, TheReconnectCountdownShowsItsSeconds) {
    // SessionSeams() hands out shared settings by reference. The tick is set before the connection
    // is stopped, so the countdown starts with it, and the last line puts the defaults back for
    // later tests.
    SessionSeams().CountdownTickMs = 10;
    QString shown;
    bool scriptDone = false;
    // Registered before the phone system stops, so the script is in place when the login dialog
    // appears. It captures local variables by reference, which is why the test waits for
    // scriptDone before it goes on.
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        // The result is not checked here. If the countdown never appears, the wait runs out, the
        // text then on the dialog is stored, and the final check fails and prints it.
        PumpEventsUntil([&] { return d->ErrorMessage->text().startsWith(Q("Reconnecting after")); }, kWaitMs);
        // Copied before Cancel is clicked, since the label may be gone with its dialog afterwards.
        shown = d->ErrorMessage->text();
        scriptDone = true;
        d->CancelButton->click();
    });
    window.StopPhoneSystem();
    // Four times the normal limit, 20 seconds, leaves room for the dialog to appear and for the
    // script's own wait of up to 5 seconds.
    ASSERT_TRUE(PumpEventsUntil([&] { return scriptDone; }, 4 * kWaitMs));
    // The seconds must be digits and the minutes are optional: "Reconnecting after 9 s " and
    // "Reconnecting after 1 min 5 s " match, while "Reconnecting after  s ", with the number
    // missing, does not.
    EXPECT_TRUE(QRegularExpression(Q("^Reconnecting after (\\d+ min )?\\d+ s ")).match(shown).hasMatch())
        << shown.toStdString();
    SessionSeams() = TSessionSeams();
}
