// The options dialog as the logged-in main window opens it from its Preferences menu, and what its
// settings reach in the running window: the directory sources and the search, the selection, the
// skins of the login and room windows and a shown user panel.
#include "console/Browseutilunit.h"
#include "console/SharedLists.h"
#include "console/calls/Doorentry.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Parkslotsettings.h"
#include "console/calls/Queuesettings2.h"
#include "console/collab/ConferenceRoomFormUnit.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/conferences/ConferenceRoomWindow.h"
#include "console/mainform/conferences/ConferenceView.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/CustomCallForm.h"
#include "console/people/Directory.h"
#include "console/people/HuntList.h"
#include "console/people/LocalDirectory.h"
#include "console/people/PropertyListModel.h"
#include "console/people/UserProperties.h"
#include "console/settings/Keymapping.h"
#include "console/settings/Login.h"
#include "console/settings/Options.h"
#include "console/settings/OptionsListPage.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "platform/SkinData.h"
#include "platform/StringList.h"
#include "platform/TextEncoding.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/TestText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A file that cannot be opened gives an empty text, so a check for a line in it fails in the test
// rather than here.
QString FileText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lines of one section of a profile file.
QStringList SectionLines(const QString &path, const QString &section) {
    // Every line that starts with a bracket ends the section before it, and only an exact
    // "[section]" opens the wanted one. The header itself and blank lines are left out of the
    // result.
    QStringList lines;
    bool inside = false;
    for (const QString &line : FileText(path).split(QRegularExpression(Q("\r?\n")))) {
        if (line.startsWith(QLatin1Char('[')))
            inside = line == QLatin1Char('[') + section + QLatin1Char(']');
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

// Every options dialog shown modally goes to `script`, which closes it; the page it opened at is
// remembered.
void AnswerOptionsDialog(int &openedAt, const std::function<void(TOptionsForm *form)> &script) {
    // `openedAt` is held by reference and `script` is copied, so the caller's variable has to live
    // for as long as an options dialog may be shown.
    SetModalRunner([&openedAt, script](QDialog *dialog) {
        auto *form = qobject_cast<TOptionsForm *>(dialog);
        // A dialog of another kind is not touched and is answered with 2, as cancelled.
        if (!form)
            return 2;
        // The page is read before the script runs, because the script may change it and then
        // closes the dialog.
        openedAt = form->OptionsPageControl->currentIndex();
        script(form);
        return form->result();
    });
}

// A loaded machine may take long to deliver the lists.
constexpr int kListsWaitMs = 20000;

// Logged in with the user list applied: the profile has moved into the extension's folder, where
// Save Profile writes it.
::testing::AssertionResult LogInAndPlaceProfile(LoggedInMainWindow &window) {
    // The failed login is returned with its own message, so the test shows that text rather than a
    // bare false.
    if (::testing::AssertionResult in = window.LogIn(); !in)
        return in;
    // The login returns before the user list is applied. Without this wait Save Profile could
    // still write to the place the profile had before its move.
    if (!PumpEventsUntil([&] { return window.Form().DataFiles().OwnUserEntry() != nullptr; }, kListsWaitMs))
        return ::testing::AssertionFailure() << "the user list did not name the operator";
    return ::testing::AssertionSuccess();
}

// Base of the tests that open the dialog. The key mapping and the door entries are shared by the
// whole process, so what one test sets through the dialog would be found by the next if it were
// not reset.
class OptionsDialogTest : public ::testing::Test {
protected:
    // This is the destructor and not TearDown, since a derived fixture overrides TearDown. It also
    // runs after the main window is gone, whether that was a local of the test or a member of the
    // derived fixture.
    ~OptionsDialogTest() override {
        SetModalRunner(nullptr);
        GetKeyMapping()->RestoreDefaults();
        GetDoorEntry()->SetDefaults();
    }
};

// A profile that stores the conference view lists the phone system's conferences as soon as the
// login applies it, and again at once after Options > OK: neither waits for the refresh timer.
TEST_F(OptionsDialogTest, AStoredConferenceViewListsTheConferencesAtOnce) {
    LoggedInMainWindow window;
    window.AppendToProfile("[Directories]\r\nDirectory View Mode=0\r\n");
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    QTimer &refresh = form.Conferences()->RefreshConfListViewTimer();
    // The condition has a side effect on purpose: every poll stops the refresh timer first, so a
    // timer started again in the meantime cannot fill the list in place of the apply.
    const auto listed = [&] {
        // Only the apply's own request may fill the list.
        refresh.stop();
        return !form.ConferenceListView->findItems(Q("Sales"), Qt::MatchExactly, 0).isEmpty();
    };
    // isVisibleTo asks whether the panel would show if the form did, so the check does not depend
    // on the form being on screen.
    EXPECT_TRUE(form.ConferenceListPanel->isVisibleTo(&form));
    EXPECT_TRUE(PumpEventsUntil(listed, kListsWaitMs));

    // The rows from the login are removed, so that the second wait can only end with rows the
    // dialog's OK has brought.
    form.ConferenceListView->clear();
    int openedAt = -1;
    AnswerOptionsDialog(openedAt, [](TOptionsForm *dialog) { dialog->OKButton->click(); });
    form.OptionsToolButton->click();
    EXPECT_EQ(openedAt, 0);
    EXPECT_TRUE(PumpEventsUntil(listed, kListsWaitMs));
}

// Gives the first command in the grid a key that no other row uses, closes with OK, saves the
// profile and looks for the key in the saved file.
TEST_F(OptionsDialogTest, KeyboardMappingItemOpensItsPageAndTheChangedKeyIsSavedInTheProfile) {
    LoggedInMainWindow window;
    ASSERT_TRUE(LogInAndPlaceProfile(window));
    TPultraForm &form = window.Form();
    QString picked;
    int openedAt = -1;
    AnswerOptionsDialog(openedAt, [&](TOptionsForm *dialog) {
        dialog->KeyMapping().KeyMappingCategoryComboBox->setCurrentIndex(TKeyMapping::All);
        // setCurrentIndex signals nothing when the index is already the current one, so the
        // handler is called directly and the grid lists all commands in either case.
        dialog->KeyMapping().KeyMappingCategoryComboBoxChange();
        QTableWidget *grid = dialog->KeyMapping().KeyMappingEditor;
        // Column 1 holds the shortcut texts. They are gathered first because a key already in use
        // would clash with another command.
        QStringList used;
        for (int row = 0; row < grid->rowCount(); ++row)
            used << grid->item(row, 1)->text();
        TStringList texts;
        GetKeyMapping()->GetShortCutTexts(&texts);
        // The first text that is neither empty nor taken wins; the check on `picked` keeps later
        // ones from replacing it.
        for (const QString &text : texts.ToQStringList())
            if (!text.isEmpty() && !used.contains(text) && picked.isEmpty())
                picked = text;
        dialog->KeyMapping().KeyMappingEditor->item(0, 1)->setText(picked);
        dialog->OKButton->click();
    });
    form.KeyboardMappingOptionsMenuItem->trigger();
    EXPECT_EQ(openedAt, TOptionsForm::KeyMappingPage);
    // An empty pick would mean that the list offers no free key, and the line looked for below
    // would then prove nothing.
    ASSERT_FALSE(picked.isEmpty());
    form.Profile().FileSaveProfileClick();
    TKeyMappingItem *items = nullptr;
    int count = 0;
    // Row 0 of the grid is taken to be the first item of category 0, so an empty category has to
    // stop the test before items[0] is read.
    GetKeyMapping()->GetCategory(0, items, count);
    ASSERT_GT(count, 0);
    const QString saved = form.Profile().CurrentProfilePath();
    // The profile stores the shortcut as a number under the command's key name, not as the text
    // shown in the grid, so the text is converted before the comparison.
    EXPECT_TRUE(
        SectionLines(saved, Q("Keyboard Mapping"))
            .contains(items[0].KeyName + Q("=") + QString::number(TKeyMapping::TextToShortCut(picked))))
        << FileText(saved).toStdString();
}

// The profile gives door 1 a code but no name. The menu item stays disabled until the dialog
// supplies the name, and the code from the profile has to appear in the dialog.
TEST_F(OptionsDialogTest, ADoorNamedInTheDialogIsOfferedWithTheProfilesEntryCode) {
    LoggedInMainWindow window;
    {
        // The inner block closes the file, and so flushes it, before the login reads the profile.
        QFile profile(window.ProfilePath());
        ASSERT_TRUE(profile.open(QIODevice::Append));
        profile.write("[Door Entry]\r\nDoor 1 Entry Code=5\r\n");
    }
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    EXPECT_FALSE(form.ToolsDoorRelease1->isEnabled());
    int openedAt = -1;
    QString shownCode;
    AnswerOptionsDialog(openedAt, [&](TOptionsForm *dialog) {
        shownCode = dialog->Doors().DoorEntryCodeEdits[0]->text();
        // The blanks around the name are there to be trimmed: the entry and the menu item both
        // have to read "Front".
        dialog->Doors().DoorNameEdits[0]->setText(Q(" Front "));
        dialog->OKButton->click();
    });
    form.DoorEntryOptionsMenuItem->trigger();
    EXPECT_EQ(openedAt, TOptionsForm::DoorEntryPage);
    EXPECT_EQ(shownCode, Q("5"));
    EXPECT_EQ(GetDoorEntry()->GetName(0), Q("Front"));
    EXPECT_TRUE(form.ToolsDoorRelease1->isEnabled());
    EXPECT_EQ(form.ToolsDoorRelease1->text(), Q("Front"));
}

// The queue and park-slot dialogs that the pages open answer OK with "Main" and "701".
TEST_F(OptionsDialogTest, AQueueAndAParkSlotAddedInTheDialogAreSavedInTheProfile) {
    // Two menu items are used in turn, and one runner serves both the options dialog and the small
    // dialog that its page opens.
    LoggedInMainWindow window;
    ASSERT_TRUE(LogInAndPlaceProfile(window));
    TPultraForm &form = window.Form();
    ASSERT_NE(gp_HuntList, nullptr);
    // The queue has to be known before the dialog opens, or findText would return -1 and no queue
    // would be selected.
    gp_HuntList->AddEntry(Q("Main"), Q("500"), 0, 1, 0, 0, 0, true);
    int openedAt = -1;
    // Clicking the page's New button shows a second modal dialog, so this runner is entered again
    // before the click returns. The inner call answers the queue or park-slot dialog, and only
    // then does the outer one press OK.
    SetModalRunner([&openedAt](QDialog *dialog) {
        if (auto *queue = qobject_cast<TQueueSettingsForm *>(dialog)) {
            queue->QueueNameComboBox->setCurrentIndex(queue->QueueNameComboBox->findText(Q("Main")));
            queue->OKButton->click();
            return queue->result();
        }
        if (auto *slot = qobject_cast<TParkSlotSettingsForm *>(dialog)) {
            slot->ParkSlotEdit->setText(Q("701"));
            slot->OKButton->click();
            return slot->result();
        }
        auto *options = qobject_cast<TOptionsForm *>(dialog);
        if (!options)
            return 2;
        // The page index is set first because the name of the button to press depends on it.
        openedAt = options->OptionsPageControl->currentIndex();
        QPushButton *add = options->findChild<QPushButton *>(
            openedAt == TOptionsForm::QueueModePage ? Q("NewQueueEntryButton") : Q("NewParkSlotEntryButton"));
        if (add)
            add->click();
        options->OKButton->click();
        return options->result();
    });
    form.QueueModeOptionsMenuItem->trigger();
    EXPECT_EQ(openedAt, TOptionsForm::QueueModePage);
    form.ParkSlotsOptionsMenuItem->trigger();
    EXPECT_EQ(openedAt, TOptionsForm::ParkSlotsPage);
    ASSERT_NE(gp_ParkSlot, nullptr);
    ASSERT_GE(gp_ParkSlot->Count(), 1);
    // The new slot is expected at the end, so the last index is read and slots that were there
    // before do not matter.
    EXPECT_EQ(gp_ParkSlot->GetSlotID(gp_ParkSlot->Count() - 1), Q("701"));
    // One save after both dialogs covers the queue; the profile numbers queues from 1, hence
    // "Queue 1 Name".
    form.Profile().FileSaveProfileClick();
    const QString saved = form.Profile().CurrentProfilePath();
    EXPECT_TRUE(SectionLines(saved, Q("Queue Mode")).contains(Q("Queue 1 Name=Main")))
        << FileText(saved).toStdString();
}

// The groups go from the profile into the window, from there into the dialog and back again. The
// swapped order shows that the window takes over the dialog's list and not merely its own old one.
TEST_F(OptionsDialogTest, TheBusyLampGroupsPageListsTheWindowsGroupsAndHandsThemBack) {
    LoggedInMainWindow window;
    {
        QFile profile(window.ProfilePath());
        ASSERT_TRUE(profile.open(QIODevice::Append));
        // Group List gives the names and their order, and the members and numbers of each group
        // stand under keys that begin with its name.
        profile.write("[BLF Groups]\r\nGroup List=Desk,Night\r\nDesk Group Members=Extn202\r\n"
                      "Desk Group Numbers=202\r\nNight Group Members=Extn203\r\nNight Group Numbers=203\r\n");
    }
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    ASSERT_NE(form.BLFManager(), nullptr);
    ASSERT_EQ(form.BLFManager()->GetBLFGroupCount(), 2);
    int openedAt = -1;
    QStringList listed;
    AnswerOptionsDialog(openedAt, [&](TOptionsForm *dialog) {
        // The names are collected before the move, so `listed` shows the order in which the window
        // handed them over.
        for (int row = 0; row < dialog->BLFGroups().BLFGroupListView->topLevelItemCount(); ++row)
            listed << dialog->BLFGroups().BLFGroupListView->topLevelItem(row)->text(0);
        // Row 1 is Night. Moving it up one place turns Desk, Night into Night, Desk.
        dialog->BLFGroups().BLFGroupListView->setCurrentItem(
            dialog->BLFGroups().BLFGroupListView->topLevelItem(1));
        dialog->findChild<QPushButton *>(Q("MoveBLFGroupUpButton"))->click();
        dialog->OKButton->click();
    });
    form.BLFGroupsOptionsMenuItem->trigger();
    EXPECT_EQ(openedAt, TOptionsForm::BLFGroupsPage);
    EXPECT_EQ(listed, (QStringList{Q("Desk"), Q("Night")}));
    ASSERT_EQ(form.BLFManager()->GetBLFGroupCount(), 2);
    EXPECT_EQ(form.BLFManager()->GetBLFGroup(0)->Name(), Q("Night"));
    EXPECT_EQ(form.BLFManager()->GetBLFGroup(1)->Name(), Q("Desk"));
}

// ---- The settings the dialog leaves behind, applied to the running window ----

QString DataPath(const char *relative) {
    // The path lies in the user's data folder, so tests and console reach the same file:
    // "LocalDir.csv" becomes "/Data/LocalDir.csv" below it.
    return GetUserDataPath(Q("/Data/") + Q(relative));
}

// ASSERT leaves a function without a value, so this one returns void. A failure ends only the
// helper, and the calling test goes on unless it checks for it.
void WriteLocalDirectory(const QString &path, const QStringList &lines) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(WriteTextFile(path, lines.join(Q("\r\n")) + Q("\r\n"), TTextEncoding::UTF16LE));
}

QStringList LocalDirectoryLines(const QString &path) {
    QString text;
    // EXPECT and not ASSERT, since the function returns a value; a failed read is recorded with
    // its path and the caller still gets a list.
    EXPECT_TRUE(ReadTextFile(path, text, TTextEncoding::UTF16LENoBOM)) << path.toStdString();
    TStringList lines;
    lines.SetText(text);
    return lines.ToQStringList();
}

// The options dialog goes to `script`, which closes it; each entry dialog it opens takes the next
// of `entries` and OK, or is cancelled when none is left. Open-file dialogs choose `chosen`.
void AnswerDialogs(const std::function<void(TOptionsForm *form)> &script,
                   std::vector<CustomCallEntry_t> entries = {}, const QString &chosen = {}) {
    // The runner and any copy of it share this one vector, so an entry taken for one dialog is
    // gone for the next whichever copy is called.
    auto queue = std::make_shared<std::vector<CustomCallEntry_t>>(std::move(entries));
    // With `chosen` empty the hook returns false, and the file dialog counts as cancelled.
    SetOpenFileHook([chosen](const TOpenFileRequest &, QString &file) {
        file = chosen;
        return !chosen.isEmpty();
    });
    // The entry dialog is opened from within `script`, so the runner is entered a second time
    // while the options dialog is still waiting in its own call.
    SetModalRunner([script, queue](QDialog *dialog) {
        if (auto *entry = qobject_cast<TCustomCallForm *>(dialog)) {
            if (queue->empty())
                return 2;
            // A copy is needed here: a reference to the front would no longer be valid after the
            // erase on the next line.
            const CustomCallEntry_t next = queue->front();
            queue->erase(queue->begin());
            entry->NameEdit->setText(next.Name);
            entry->NumberEdit->setText(next.Number);
            entry->ScriptFileEdit->setText(next.ScriptFile);
            entry->MediaFileEdit->setText(next.MediaFile);
            entry->OKButton->click();
            return entry->result();
        }
        auto *form = qobject_cast<TOptionsForm *>(dialog);
        if (!form)
            return 2;
        script(form);
        return form->result();
    });
}

// The click comes back only once the entry dialog has been answered, so the caller can press OK
// straight away with the new entry in the list.
void ClickNewLocalEntry(TOptionsForm *form) {
    form->IncomingCalls().LocalDirectoryListPage->Button(TOptionsListPage::NewCommand)->click();
}

// The boxes are found by object name, so the names passed in have to match those the dialog gives
// its widgets.
QCheckBox *DirectoryBox(TOptionsForm *form, const char *name) {
    QCheckBox *box = form->findChild<QCheckBox *>(Q(name));
    EXPECT_NE(box, nullptr) << name;
    return box;
}

// A logged-in window whose local directory holds Lena Local when the session starts.
class OptionsApplyTest : public OptionsDialogTest {
protected:
    void SetUp() override {
        // The file is written before the login because the session reads the local directory when
        // it starts.
        WriteLocalDirectory(DataPath("LocalDir.csv"), {Q("\"Lena Local\",01632960123")});
        ASSERT_TRUE(window.LogIn());
        // Taxi comes from the phone system's directory, so one hit for it shows that this list has
        // arrived and can be searched.
        ASSERT_TRUE(
            PumpEventsUntil([&] { return gp_Directory->Search(Q("Taxi"), 31, false) == 1; }, kListsWaitMs));
        ASSERT_TRUE(ActivateMainWindow(Form(), kListsWaitMs));
    }
    // TearDown also runs when SetUp failed, and a test may have freed the form, hence the check
    // before the search box is used.
    void TearDown() override {
        SetOpenFileHook({});
        if (window.HasForm())
            Form().SearchEditBox->clear();
    }
    TPultraForm &Form() { return window.Form(); }
    // The search list's captions once the text is in the search box, as a keystroke leaves them.
    QStringList Found(const QString &text) {
        // Setting the text runs the search, and the rows are read straight after it in the order
        // shown. Comparisons with a list of names therefore check the order as well. The text
        // stays in the box after the call.
        Form().SearchEditBox->setText(text);
        QStringList rows;
        for (int row = 0; row < Form().SearchItemsModel->rowCount(); ++row)
            rows << Form().SearchItemsModel->index(row, 0).data().toString();
        return rows;
    }
    QStringList DetailCaptions() {
        QStringList rows;
        for (int row = 0; row < Form().SearchResultsModel->Count(); ++row)
            rows << Form().SearchResultsModel->Caption(row);
        return rows;
    }
    // The search list's row of that caption selected, as a click leaves it.
    void SelectRow(const QString &caption) {
        // An emptied search box brings back the full list; otherwise a text left by Found could
        // hide the wanted row.
        Form().SearchEditBox->clear();
        Form().DirectoryView().RefreshSearchView();
        for (int row = 0; row < Form().SearchItemsModel->rowCount(); ++row)
            if (Form().SearchItemsModel->index(row, 0).data().toString() == caption) {
                // The flags select the row as well as making it current, which is what a click
                // does.
                Form().SearchItemsListView->selectionModel()->setCurrentIndex(
                    Form().SearchItemsModel->index(row, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                break;
            }
        // If no caption matched, nothing is selected and the helper ends with a fatal failure.
        // Callers wrap it in ASSERT_NO_FATAL_FAILURE so that the test stops too.
        ASSERT_NE(Form().DirectoryView().GetSelectedEntry(), nullptr) << caption.toStdString();
    }

    LoggedInMainWindow window;
};

// Every number below starts "0163296": the search for it lists the local and contact entries and the
// phone system's Taxi.
TEST_F(OptionsApplyTest, OkBringsTheDirectorySettingsToTheSearchAndTheCallerLookup) {
    // Each case changes one directory setting, closes with OK and searches again. After the last
    // one the sources and the caller lookup are checked against the state that all the cases
    // together have left.
    const QString other = DataPath("Other.csv");
    const QString ottoScript = DataPath("Otto.txt");
    // The third field stays empty and the fourth names the script, in quotes. The lookup at the
    // end has to return this path for Otto's number.
    WriteLocalDirectory(other, {Q("\"Otto Other\",01632960666,,\"") + ottoScript + Q("\"")});
    const QString contacts = DataPath("Contacts");
    ASSERT_TRUE(QDir().mkpath(contacts));
    {
        QFile card(contacts + Q("/carla.vcf"));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        // The contacts source reads this card from the Contacts folder: FN becomes the caption,
        // and the TEL number is what the search for "0163296" hits.
        card.write("BEGIN:VCARD\nVERSION:3.0\nFN:Carla Contact\nTEL;TYPE=work:01632960777\nEND:VCARD\n");
    }
    // The cases share one window and build on each other, so their order matters. Opening the
    // other file drops Lena and Nora for good, the contacts come and go, and with the phone
    // system's directory off only Otto is left.
    const struct {
        const char *what;
        std::function<void(TOptionsForm *form)> edit;
        std::vector<CustomCallEntry_t> entries;
        QString chosen;
        QStringList found;
    } cases[] = {
        {"an entry added with New",
         ClickNewLocalEntry,
         {{Q("Nora New"), Q("01632960555"), {}, {}}},
         {},
         {Q("Lena Local"), Q("Nora New"), Q("Taxi")}},
        {"another file opened",
         [](TOptionsForm *form) { form->IncomingCalls().OpenLocalDirectoryFileButton->click(); },
         {},
         other,
         {Q("Otto Other"), Q("Taxi")}},
        {"the contacts switched on",
         [](TOptionsForm *form) { DirectoryBox(form, "MicrosoftOutlookCheckBox")->setChecked(true); },
         {},
         {},
         {Q("Carla Contact"), Q("Otto Other"), Q("Taxi")}},
        {"the contacts switched off",
         [](TOptionsForm *form) { DirectoryBox(form, "MicrosoftOutlookCheckBox")->setChecked(false); },
         {},
         {},
         {Q("Otto Other"), Q("Taxi")}},
        {"the phone system's directory switched off",
         [](TOptionsForm *form) { DirectoryBox(form, "HollexDirectoryCheckBox")->setChecked(false); },
         {},
         {},
         {Q("Otto Other")}},
    };
    for (const auto &c : cases) {
        // The edit comes before OK in the same script; `entries` is filled only for the case that
        // adds one, and `chosen` only for the one that opens a file.
        AnswerDialogs(
            [&](TOptionsForm *form) {
                c.edit(form);
                form->OKButton->click();
            },
            c.entries, c.chosen);
        Form().IncomingCallsOptionsMenuItem->trigger();
        // The directory's files are read off the GUI thread: the search finds them once that load is in.
        PumpEventsUntil([&] { return Found(Q("0163296")) == c.found; }, kListsWaitMs);
        // The search is repeated after the wait, whose result is ignored: if time ran out, the
        // message shows both lists and not just a false.
        EXPECT_EQ(Found(Q("0163296")), c.found) << c.what;
    }
    const TDirectorySources &sources = Form().DirectorySources();
    // The dialog's choice of file has reached the running window. The contacts source, switched on
    // and off again, must leave neither an object nor an index behind.
    EXPECT_EQ(sources.LocalDirectory()->FileName().toStdString(), other.toStdString());
    EXPECT_EQ(sources.OutlookDirectory(), nullptr);
    EXPECT_EQ(sources.OutlookDirIndex(), -1);
    // The caller's script comes from the file now in use; the first file's entries are gone.
    QString script, media;
    // Otto's number is matched in the opened file, and the script named in his line comes back.
    Form().DirectorySources().IncomingCallFiles(Q("01632960666"), QString(), script, media);
    EXPECT_EQ(script.toStdString(), ottoScript.toStdString());
    // Lena's number was only in the first file. With a script set for other callers, getting that
    // one back shows that her old entry is no longer matched.
    gp_Directory->OtherIncomingCallsScriptFile = DataPath("Unknown.txt");
    Form().DirectorySources().IncomingCallFiles(Q("01632960123"), QString(), script, media);
    EXPECT_EQ(script.toStdString(), DataPath("Unknown.txt").toStdString());
}

// A local entry edited through Properties after the dialog keeps what the dialog wrote to the file.
TEST_F(OptionsApplyTest, APropertiesEditAfterTheDialogKeepsTheEntriesTheDialogWrote) {
    // The window and the dialog both write this file. If the window saved from a list loaded
    // before the dialog ran, the edit in Properties would drop the entry that the dialog had
    // added.
    const QString file = DataPath("LocalDir.csv");
    const struct {
        const char *what;
        std::function<void(TOptionsForm *form)> close;
    } cases[] = {
        {"closed with OK", [](TOptionsForm *form) { form->OKButton->click(); }},
        // Opening another file saves the edits first (Yes), then the dialog is cancelled.
        {"saved by opening another file, then cancelled",
         [](TOptionsForm *form) {
             form->IncomingCalls().OpenLocalDirectoryFileButton->click();
             form->CancelButton->click();
         }},
    };
    // The question whether to save the edits appears when another file is opened with a new entry
    // pending. Yes writes them to the first file, and Cancel afterwards does not take that back.
    window.SetMessageBoxAnswer([](const MessageBoxInfo_t &) { return IDYES; });
    // The counter keeps the rounds apart: the first adds "Nora New 1" with 01632960551, the second
    // "Nora New 2" with 01632960552. Lena's number becomes 01632960121 and then 01632960122.
    int added = 0;
    for (const auto &c : cases) {
        const QString name = Q("Nora New %1").arg(++added);
        AnswerDialogs(
            [&](TOptionsForm *form) {
                ClickNewLocalEntry(form);
                c.close(form);
            },
            {{name, Q("0163296055") + QString::number(added), {}, {}}}, DataPath("Other.csv"));
        // The second case opens this file, so it has to exist before the menu item is triggered.
        WriteLocalDirectory(DataPath("Other.csv"), {Q("\"Otto Other\",01632960666")});
        Form().IncomingCallsOptionsMenuItem->trigger();
        // Checked before Properties is used, so that a name missing later can only have been lost
        // by the Properties edit.
        ASSERT_TRUE(LocalDirectoryLines(file).join(Q("|")).contains(name)) << c.what;

        // Lena's number edited in her Properties.
        PumpEventsUntil([&] { return Found(Q("Lena Local")) == QStringList{Q("Lena Local")}; }, kListsWaitMs);
        // Lena has to be the only row found, since the Properties button works on the entry the
        // search has brought up.
        ASSERT_EQ(Found(Q("Lena Local")), QStringList{Q("Lena Local")}) << c.what;
        const QString number = Q("0163296012") + QString::number(added);
        // No options dialog is expected this time, so its script does nothing; the single entry
        // answers the Properties dialog with Lena's name and her new number.
        AnswerDialogs([](TOptionsForm *) {}, {{Q("Lena Local"), number, {}, {}}});
        Form().PropertiesButton->click();
        // The file is read again as a whole, because the dialog's entry and the new number have to
        // stand in it together.
        const QString saved = LocalDirectoryLines(file).join(Q("|"));
        EXPECT_TRUE(saved.contains(name)) << c.what << ": " << saved.toStdString();
        EXPECT_TRUE(saved.contains(number)) << c.what << ": " << saved.toStdString();
    }
}

TEST_F(OptionsApplyTest, TheDialogKeepsTheSelectedLocalEntrySelected) {
    // The delete case removes Lena from the file, so it has to come after the two cases that
    // expect her back. The last row takes a user instead, whose selection the dialog does not
    // restore.
    const struct {
        const char *what;
        const char *selected;
        std::function<void(TOptionsForm *form)> close;
        const char *afterwards; // null: nothing selected
    } cases[] = {
        {"OK", "Lena Local", [](TOptionsForm *form) { form->OKButton->click(); }, "Lena Local"},
        {"Cancel", "Lena Local", [](TOptionsForm *form) { form->CancelButton->click(); }, "Lena Local"},
        {"the entry deleted", "Lena Local",
         [](TOptionsForm *form) {
             form->IncomingCalls().LocalDirectoryListPage->Select(0);
             form->IncomingCalls().LocalDirectoryListPage->Button(TOptionsListPage::DeleteCommand)->click();
             form->OKButton->click();
         },
         nullptr},
        {"a user", "Anna Berg", [](TOptionsForm *form) { form->OKButton->click(); }, nullptr},
    };
    for (const auto &c : cases) {
        ASSERT_NO_FATAL_FAILURE(SelectRow(Q(c.selected))) << c.what;
        // The selection is looked at from inside the runner, while the dialog is open. It has to
        // be empty then and return only after the close, which shows that the entry is looked up
        // again and not just left selected.
        bool clearedMeanwhile = false;
        AnswerDialogs([&](TOptionsForm *form) {
            clearedMeanwhile = Form().DirectoryView().GetSelectedEntry() == nullptr;
            c.close(form);
        });
        Form().IncomingCallsOptionsMenuItem->trigger();
        // The pointer is fetched after the close, since the directory may have been loaded anew
        // and an earlier pointer would no longer be valid.
        const TDirectoryEntry *entry = Form().DirectoryView().GetSelectedEntry();
        if (c.afterwards) {
            EXPECT_TRUE(clearedMeanwhile) << c.what;
            ASSERT_NE(entry, nullptr) << c.what;
            EXPECT_EQ(entry->GetDisplayName(), Q(c.afterwards)) << c.what;
        } else {
            // Nothing is selected afterwards, either because the entry no longer exists or because
            // it was not a local one.
            EXPECT_EQ(entry, nullptr) << c.what;
        }
    }
}

// OK announces the settings once, the dialog's retention period already taken; Cancel announces none
// but that the dialog was cancelled. Either close hands back the local-file item selected before.
TEST_F(OptionsApplyTest, OkAnnouncesTheSettingsAndEitherCloseHandsBackTheSelectedLocalItem) {
    // Three signals are counted over two closes: OK gives one SettingsApplied, Cancel one
    // OptionsCancelled, and both give one OptionsClosed.
    TProfileController &profile = Form().Profile();
    QSignalSpy applied(&profile, &TProfileController::SettingsApplied);
    QSignalSpy cancelled(&profile, &TProfileController::OptionsCancelled);
    QSignalSpy closed(&profile, &TProfileController::OptionsClosed);
    // Starts at a value that the test never sets, so a signal that did not arrive shows up in the
    // comparison at the end.
    int retentionAtApply = -1;
    // The connection ends with this object. It is declared after `retentionAtApply` and so
    // destroyed before it, and a later signal from the window cannot write to a variable that is
    // gone.
    QObject probe;
    QObject::connect(&profile, &TProfileController::SettingsApplied, &probe,
                     [&] { retentionAtApply = gp_TemplateSettings->RetentionPeriod; });
    // Seven more than the current value, so the old setting cannot pass for the new one.
    const int retention = gp_TemplateSettings->RetentionPeriod + 7;
    const struct {
        const char *what;
        bool ok;
    } cases[] = {{"OK", true}, {"Cancel", false}};
    for (const auto &c : cases) {
        ASSERT_NO_FATAL_FAILURE(SelectRow(Q("Lena Local"))) << c.what;
        // The spies collect over the whole test; emptied here, they count one close at a time.
        applied.clear();
        cancelled.clear();
        closed.clear();
        AnswerDialogs([&](TOptionsForm *form) {
            form->SetRetentionPeriod(retention);
            (c.ok ? form->OKButton : form->CancelButton)->click();
        });
        Form().IncomingCallsOptionsMenuItem->trigger();
        EXPECT_EQ(applied.count(), c.ok ? 1 : 0) << c.what;
        EXPECT_EQ(cancelled.count(), c.ok ? 0 : 1) << c.what;
        ASSERT_EQ(closed.count(), 1) << c.what;
        // The first argument of OptionsClosed carries the name of the item that was selected
        // before the dialog opened.
        EXPECT_EQ(closed.at(0).at(0).toString(), Q("Lena Local")) << c.what;
    }
    // The value was read while the signal was being delivered, so the dialog's setting was already
    // stored when the listeners were told.
    EXPECT_EQ(retentionAtApply, retention);
    EXPECT_EQ(gp_TemplateSettings->RetentionPeriod, retention);
}

// Three receivers outside the dialog are checked: the login dialog and the room window by their
// style sheets, and the user panel by the rows it shows.
TEST_F(OptionsApplyTest, OkReachesTheLoginDialogTheRoomWindowAndAUserPanel) {
    const QString skinFile = window.Path(Q("program/Skins/Blue.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(skinFile).path()));
    {
        QFile skin(skinFile);
        ASSERT_TRUE(skin.open(QIODevice::WriteOnly));
        // A skin file holds the style sheet in the packed form that TSkinData::Compress gives, not
        // as plain text.
        skin.write(TSkinData::Compress(Q("QDialog { background: navy; }")));
    }
    // The login dialog outlives the login, so a skin chosen later still has to reach it.
    TLoginForm *login = Form().Session().LoginForm();
    ASSERT_NE(login, nullptr);
    ASSERT_NE(Form().Conferences()->RoomWindow(), nullptr);
    TConferenceRoomForm *rooms = &Form().Conferences()->RoomWindow()->Form();
    // A custom skin, then the default look again: each window wears the skin or its own look.
    const QString navy = Q("QDialog { background: navy; }");
    // The order matters: the default look comes second, so it has to replace the custom sheet and
    // not merely be there from the start.
    for (const bool custom : {true, false}) {
        AnswerDialogs([&](TOptionsForm *form) {
            form->Appearance().CustomSkinCheckBox->setChecked(custom);
            // The path is filled in both times, so the check box alone decides whether the skin is
            // used.
            form->Appearance().CustomSkinEdit->setText(skinFile);
            form->OKButton->click();
        });
        Form().AppearanceOptionsMenuItem->trigger();
        EXPECT_EQ(login->styleSheet().toStdString(),
                  (custom ? navy : login->SkinData.StyleSheet()).toStdString());
        EXPECT_EQ(rooms->styleSheet().toStdString(),
                  (custom ? navy : rooms->SkinData.StyleSheet()).toStdString());
    }

    // A user's panel, filled from the phone system's reply, takes a display field switched on.
    ASSERT_FALSE(gp_Directory->DisplayGroupStatus);
    // With Anna as the only row found, her panel opens and asks the phone system for her data.
    ASSERT_EQ(Found(Q("Anna Berg")), QStringList{Q("Anna Berg")});
    // The panel may not exist yet or may still wait for the reply. The setting is to be tried on a
    // panel already filled, so both have to be over first.
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            const TUserProperties *user = Form().DirectoryView().UserProperties();
            return user && !user->AwaitingData;
        },
        kListsWaitMs));
    // The row has to be absent beforehand, or finding it after OK would say nothing about the
    // dialog.
    ASSERT_FALSE(DetailCaptions().contains(Q("Group Status:")));
    AnswerDialogs([](TOptionsForm *form) {
        DirectoryBox(form, "GroupStatusCheckBox")->setChecked(true);
        form->OKButton->click();
    });
    Form().DirectoriesOptionsMenuItem->trigger();
    // No events are pumped after the dialog: the row must be there once the menu action returns,
    // without a new search or another selection.
    EXPECT_TRUE(DetailCaptions().contains(Q("Group Status:")))
        << DetailCaptions().join(Q(", ")).toStdString();
}

} // namespace
