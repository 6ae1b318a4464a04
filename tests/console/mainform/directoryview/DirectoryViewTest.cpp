// The directory view of the logged-in main window against the small phone system (five users, the
// groups Main 200 and Support 110, the entries Reception and Taxi): the search and its detail panels
// with their requests, the double click, the toggles, the timers, Send Email and the export; the
// fake source's entries where a test needs entries of its own; and the view alone, without a window.
#include "console/Browseutilunit.h"
#include "console/SharedLists.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/people/CustomCallForm.h"
#include "console/people/Directory.h"
#include "console/people/DirectoryProperties.h"
#include "console/people/GroupProperties.h"
#include "console/people/LocalDirectory.h"
#include "console/people/PropertyListModel.h"
#include "console/people/UserList.h"
#include "console/people/UserProperties.h"
#include "console/settings/ServerAddresses.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/Korvo.h"
#include "platform/Component.h"
#include "platform/SkinData.h"
#include "platform/TextEncoding.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeDirectorySource.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Upper limit in milliseconds for each conditional wait here; the fixed pauses give their own
// length.
constexpr int kWaitMs = 5000;

// Drives the view through the real form: text set in the search box makes the view search the
// directory, and the result appears either as rows of the list or as a detail panel. Requests that
// reach the small phone system are recorded there and can be counted. The tests read the outcome
// from the two models, the view's state and those records.
class DirectoryView : public ::testing::Test {
protected:
    // An empty text matches everything, so the search reaches 9 once the five users, two groups
    // and two entries have all arrived. Later row counts build on that number. The window is then
    // made active, because the tests of focus and shortcuts depend on it.
    void SetUp() override {
        ASSERT_TRUE(window.LogIn());
        // Every user, group and entry of the phone system in the directory.
        ASSERT_TRUE(PumpEventsUntil([&] { return gp_Directory->Search(QString(), 31, true) >= 9; }, kWaitMs));
        ASSERT_TRUE(ActivateMainWindow(Form(), kWaitMs));
    }
    // The hooks set by tests capture local variables that no longer exist here, so they are taken
    // away first. The form is tested for because TearDown also runs after a SetUp that failed
    // before there was one.
    void TearDown() override {
        SetSaveFileHook({});
        SetOpenUrlHook({});
        if (window.HasForm())
            Form().SearchEditBox->clear();
    }

    TPultraForm &Form() { return window.Form(); }
    TDirectoryViewController &View() { return Form().DirectoryView(); }
    FakeDataFiles &Files() { return window.Phone().Files(); }
    // Counts exact matches of the whole path since the last ClearRequests(), so
    // "nasystemw/user_info3/202" and "nasystemw/user_info3/Extn202" are counted apart.
    int Requests(const std::string &name) {
        const std::vector<std::string> all = Files().Requests();
        return static_cast<int>(std::count(all.begin(), all.end(), name));
    }
    // Sets the text in one step, so the box reports one change and not one for each character.
    // Tests about typing use TypeKeys instead.
    void Type(const char *text) { Form().SearchEditBox->setText(Q(text)); }
    QStringList Rows() {
        QStringList rows;
        for (int row = 0; row < Form().SearchItemsModel->rowCount(); ++row)
            rows << Form().SearchItemsModel->index(row, 0).data().toString();
        return rows;
    }
    // Captions only. Until the replies have come, the list holds the single row Loading.
    QStringList Details() {
        QStringList rows;
        for (int row = 0; row < Form().SearchResultsModel->Count(); ++row)
            rows << Form().SearchResultsModel->Caption(row);
        return rows;
    }
    // Registers the fake source and fills it; afterwards the list shows these entries and not
    // those of the phone system.
    void UseOwnEntries(std::initializer_list<EntryAttributes_t> entries) {
        ASSERT_TRUE(source.Register(gp_Directory));
        for (const EntryAttributes_t &entry : entries)
            source.Add(entry);
        // Clearing a box that is already empty reports no change, so the view is refreshed
        // explicitly to pick up the new entries.
        Form().SearchEditBox->clear();
        Form().DirectoryView().RefreshSearchView();
    }

    LoggedInMainWindow window;
    // Members are destroyed in reverse order, so the source goes while the window still stands.
    FakeDirectorySource source;
};

} // namespace

TEST_F(DirectoryView, AUsersFullNameShowsItsPanelWithOneRequestAndTheSameTextAgainSendsNone) {
    Type("Anna Berg");
    // The panel number tells what is on show: 0 the list, 1 a user, 2 a group and 3 a directory
    // entry of another kind.
    EXPECT_EQ(View().DirectoryPanel(), 1);
    ASSERT_NE(View().UserProperties(), nullptr);
    EXPECT_EQ(View().UserProperties()->UserName(), Q("Extn202"));
    EXPECT_TRUE(Form().SearchResultsPanel->isVisibleTo(Form().DirectoryViewPanel));
    EXPECT_FALSE(Form().SearchItemsPanel->isVisibleTo(Form().DirectoryViewPanel));
    // No events have been pumped since the text was set, so no reply can have filled the rows yet.
    EXPECT_EQ(Details(), QStringList{Q("Loading")});
    EXPECT_EQ(Form().DirectoryView().GetSelectedEntryKeyName(), Q("Extn202"));
    // The search asks by the extension, 202. Later requests for the same user go by the user name,
    // Extn202, which keeps the two apart in the counts.
    ASSERT_TRUE(PumpEventsUntil([&] { return Requests("nasystemw/user_info3/202") == 1; }, kWaitMs));
    // The panel shown with the directory: its refresh timer runs, the status timer does not.
    EXPECT_TRUE(View().DirectoryViewTimer().isActive());
    EXPECT_FALSE(View().RefreshStatusTimer().isActive());

    // The address is compared after the refresh to show that the panel was kept and not built
    // again.
    const TUserProperties *shown = View().UserProperties();
    Form().DirectoryView().RefreshSearchView();
    EXPECT_EQ(View().UserProperties(), shown);
    EXPECT_EQ(View().DirectoryPanel(), 1);
    // Gives a second request time to arrive, so that the count of 1 below means something.
    PumpEventsFor(200);
    EXPECT_EQ(Requests("nasystemw/user_info3/202"), 1);

    // Back to the list: the timers stop.
    Form().SearchEditBox->clear();
    EXPECT_EQ(View().DirectoryPanel(), 0);
    EXPECT_FALSE(View().DirectoryViewTimer().isActive());
}

TEST_F(DirectoryView, APartialTextListsItsMatchesAndAnEmptyBoxListsEveryEnabledKind) {
    // The settings applied at the start: the directory view is the one checked, the toggles down.
    EXPECT_TRUE(Form().DirectoryViewMenuItem->isChecked());
    EXPECT_FALSE(Form().ConferenceViewMenuItem->isChecked());
    EXPECT_TRUE(Form().ShowUsersButton->isChecked());
    EXPECT_TRUE(Form().ShowGroupsMenuItem->isChecked());
    // The letter is found anywhere in a name, as in Main and Taxi. Gus Holm does not contain it.
    Type("a");
    EXPECT_EQ(View().DirectoryPanel(), 0);
    EXPECT_TRUE(Form().SearchItemsPanel->isVisibleTo(Form().DirectoryViewPanel));
    const QStringList partial = Rows();
    EXPECT_TRUE(partial.contains(Q("Anna Berg")));
    EXPECT_TRUE(partial.contains(Q("Taxi")));
    EXPECT_TRUE(partial.contains(Q("Main")));
    EXPECT_FALSE(partial.contains(Q("Gus Holm")));

    Form().SearchEditBox->clear();
    EXPECT_EQ(Rows().size(), 9);
    // Groups off: the toggle changes the setting and the list follows.
    Form().ShowGroupsButton->click();
    EXPECT_FALSE(gp_Directory->DisplayGroups);
    EXPECT_FALSE(Form().ShowGroupsMenuItem->isChecked());
    EXPECT_EQ(Rows().size(), 7);
    EXPECT_FALSE(Rows().contains(Q("Support")));
    Form().ShowUsersMenuItem->trigger();
    EXPECT_FALSE(gp_Directory->DisplayUsers);
    EXPECT_FALSE(Form().ShowUsersButton->isChecked());
    // Without the groups and the five users, only the two directory entries are left.
    EXPECT_EQ(Rows(), (QStringList{Q("Reception"), Q("Taxi")}));
    // Puts both kinds back, again one by the button and one by the menu, before the sorting is
    // looked at.
    Form().ShowGroupsButton->click();
    Form().ShowUsersMenuItem->trigger();
    EXPECT_EQ(Rows().size(), 9);
    // By number.
    Form().SearchItemsListView->header()->sectionClicked(1);
    EXPECT_EQ(gp_Directory->SortMode(), 1);
    EXPECT_EQ(Rows().first(), Q("Taxi"));
}

// A new search shows its first match at the top, wherever the list before it was scrolled to.
TEST_F(DirectoryView, ANewSearchShowsItsFirstMatchAtTheTop) {
    ASSERT_TRUE(source.Register(gp_Directory));
    // Two blocks, 1000 to 1099 and 2000 to 2099. Both match "Extension" and give 200 rows; only
    // the second matches "Extension 20" and gives 100.
    for (const int first : {1000, 2000})
        for (int i = 0; i < 100; ++i) {
            // Kept in a variable so that the pointer from constData() stays valid throughout the
            // call below.
            const QByteArray number = QByteArray::number(first + i);
            source.Add(
                FakeEntry(DirectoryEntryType, ("Extension " + number).constData(), "", number.constData()));
        }
    QLineEdit *search = Form().SearchEditBox;
    QTreeView *list = Form().SearchItemsListView;
    search->setFocus();
    // The box must hold the focus before the keys come. The second text is then added to the
    // first, which the assertion on "Extension 20" makes sure of.
    ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == search; }, kWaitMs));
    TypeKeys(search, Q("Extension"));
    ASSERT_EQ(Rows().size(), 200);
    list->scrollToBottom();
    // Makes sure the list really has moved away from the top; otherwise a scroll position of 0 at
    // the end would prove nothing.
    ASSERT_TRUE(PumpEventsUntil([&] { return list->verticalScrollBar()->value() > 100; }, kWaitMs));
    TypeKeys(search, Q(" 20"));
    ASSERT_EQ(search->text(), Q("Extension 20"));
    ASSERT_EQ(Rows().size(), 100);
    EXPECT_EQ(Rows().first(), Q("Extension 2000"));
    // The view lays out its rows later than the model changes, so the test waits until there is a
    // row at the top corner.
    ASSERT_TRUE(PumpEventsUntil([&] { return list->indexAt(QPoint(1, 1)).isValid(); }, kWaitMs));
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    EXPECT_EQ(list->indexAt(QPoint(1, 1)).row(), 0);
}

TEST_F(DirectoryView, ADoubleClickShowsTheClickedOneOfEqualNames) {
    // The same name with two numbers: the text alone cannot tell these entries apart, so the view
    // has to carry the clicked one over by its serial.
    UseOwnEntries({FakeEntry(LocalEntryType, "Sam", "", "100"), FakeEntry(LocalEntryType, "Sam", "", "200")});
    Form().SearchEditBox->clear();
    ASSERT_EQ(Rows(), (QStringList{Q("Sam"), Q("Sam")}));
    QTreeView *list = Form().SearchItemsListView;
    // Row 1 is the second Sam, with the number 200, so taking simply the first match would be
    // noticed.
    list->selectionModel()->setCurrentIndex(Form().SearchItemsModel->index(1, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const TEntrySerial clicked = Form().DirectoryView().GetSelectedEntry()->Serial();
    EXPECT_EQ(Form().DirectoryView().GetSelectedEntryNumber(), Q("200"));
    // Called directly in place of mouse events. It puts the name into the box, and although that
    // text matches both entries, the panel of the clicked one opens.
    View().SearchItemsListViewDblClick();
    EXPECT_EQ(Form().SearchEditBox->text(), Q("Sam"));
    EXPECT_EQ(View().DirectoryPanel(), 3);
    ASSERT_NE(View().DirectoryProperties(), nullptr);
    EXPECT_EQ(View().DirectoryProperties()->EntrySerial(), clicked);
    // The pick is used up by the search it was made for; 0 means that none is waiting.
    EXPECT_EQ(View().PickedEntry(), 0u);
    // The Directory menu's details item does the same.
    list->selectionModel()->setCurrentIndex(Form().SearchItemsModel->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const TEntrySerial first = Form().DirectoryView().GetSelectedEntry()->Serial();
    Form().ItemDetailsMenuItem->trigger();
    EXPECT_EQ(View().DirectoryProperties()->EntrySerial(), first);
}

TEST_F(DirectoryView, AGroupSendsTheHuntListRequestAndEmptyingTheBoxFreesItsPanel) {
    // Drops what the login asked for, so the count for the hunt list starts from 0.
    Files().ClearRequests();
    Type("Support");
    EXPECT_EQ(View().DirectoryPanel(), 2);
    ASSERT_NE(View().GroupProperties(), nullptr);
    EXPECT_EQ(View().GroupProperties()->GroupName(), Q("Support"));
    EXPECT_EQ(Details(), QStringList{Q("Loading")});
    // The path has no group name in it: the hunt list is asked for as a whole.
    ASSERT_TRUE(PumpEventsUntil([&] { return Requests("nasystemw/hunt_list") == 1; }, kWaitMs));
    Form().SearchEditBox->clear();
    // The panel's object goes together with the panel and is not kept hidden.
    EXPECT_EQ(View().GroupProperties(), nullptr);
    EXPECT_EQ(View().DirectoryPanel(), 0);
    EXPECT_TRUE(Form().SearchItemsPanel->isVisibleTo(Form().DirectoryViewPanel));
}

TEST_F(DirectoryView, PropertiesOnAUserAsksForTheUserDirectoryData) {
    Type("Anna Berg");
    // The search's own request has to be in before the records are cleared, or it could arrive
    // among those of the button.
    ASSERT_TRUE(PumpEventsUntil([&] { return Requests("nasystemw/user_info3/202") == 1; }, kWaitMs));
    Files().ClearRequests();
    const int before = MainWindowSandbox::TraceText().count(Q("cmd=\"UserInfo3|DirectoryForm:GetStatus\""));
    Form().PropertiesButton->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return Requests("nasystemw/user_info3/Extn202") == 1; }, kWaitMs));
    // The recorded request shows only that the question was asked. This wait goes on until the
    // trace names the tag once more than before the click.
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            return MainWindowSandbox::TraceText().count(Q("cmd=\"UserInfo3|DirectoryForm:GetStatus\"")) >
                   before;
        },
        kWaitMs));
}

TEST_F(DirectoryView, PropertiesOpenTheEntryDialogOrEditTheLocalEntryAndRewriteItsFile) {
    QStringList shown;
    // Notes which dialog was opened, by its class name. The local entry's form gets a new number
    // and its own OK handling; other dialogs are left with 2.
    SetModalRunner([&](QDialog *form) {
        shown << QString::fromUtf8(form->metaObject()->className());
        if (auto *local = qobject_cast<TCustomCallForm *>(form)) {
            local->NumberEdit->setText(Q("0163 2960 111"));
            local->OKButtonClick();
            return 1;
        }
        return 2;
    });
    Type("Taxi");
    ASSERT_EQ(View().DirectoryPanel(), 3);
    Form().PropertiesButton->click();
    EXPECT_EQ(shown, QStringList{Q("TExternalEntryForm")});

    // A local entry, from the file the session read.
    TLocalDirectory *local = Form().DirectorySources().LocalDirectory();
    ASSERT_NE(local, nullptr);
    // The folder has to exist before the file can be written into it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(local->FileName()).path()));
    ASSERT_TRUE(WriteTextFile(local->FileName(),
                              MakeLocalDirectoryLine(Q("Pizza"), Q("01632960222"), {}, {}) + Q("\r\n"),
                              TTextEncoding::UTF16LE));
    // Loads the file into the directory that the session already uses, so the search below can
    // find the new entry.
    ASSERT_TRUE(local->LoadFromFile());
    Type("Pizza");
    ASSERT_EQ(View().DirectoryPanel(), 3);
    Form().PropertiesButton->click();
    // value() gives an empty string if no second dialog was opened, so a missing one fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(shown.value(1), Q("TCustomCallForm"));
    EXPECT_EQ(View().DirectoryProperties()->Entry()->PhoneNumber(), Q("0163 2960 111"));
    // A second directory object reads the file afresh. The line above checks the entry in memory;
    // this shows that the edit also reached the disk.
    TLocalDirectory reread(local->FileName(), true, 0);
    ASSERT_TRUE(reread.LoadFromFile());
    ASSERT_EQ(reread.Search(Q("Pizza"), 31, false), 1);
    EXPECT_EQ(reread.Result(0)->PhoneNumber(), Q("0163 2960 111"));
    // The runner refers to a local variable of this test, and the fixture's TearDown leaves the
    // runner alone.
    SetModalRunner({});
}

TEST_F(DirectoryView, EachTimerAsksForTheShownUserOnlyInItsConditions) {
    // No user shown: the timers stop themselves and ask nothing.
    Files().ClearRequests();
    // Started by hand, so that the handlers have something to stop. The handlers are then called
    // directly instead of waiting for the timers to run out.
    View().RefreshStatusTimer().start();
    View().DirectoryViewTimer().start();
    View().RefreshStatusTimerTimer();
    View().DirectoryViewTimerTimer();
    View().UserPropertiesTimerTimer();
    EXPECT_FALSE(View().RefreshStatusTimer().isActive());
    EXPECT_FALSE(View().DirectoryViewTimer().isActive());

    Type("Anna Berg");
    ASSERT_TRUE(PumpEventsUntil([&] { return Requests("nasystemw/user_info3/202") == 1; }, kWaitMs));
    // Removes the search's request, so that what follows counts the timers alone.
    Files().ClearRequests();
    View().RefreshStatusTimerTimer();
    View().DirectoryViewTimerTimer();
    // This timer is started first so that the check after its handler shows that the handler stops
    // it.
    View().UserPropertiesTimer().start();
    View().UserPropertiesTimerTimer();
    EXPECT_FALSE(View().UserPropertiesTimer().isActive());
    // One request from each of the three handlers called above, 3 in all.
    ASSERT_TRUE(PumpEventsUntil([&] { return Requests("nasystemw/user_info3/Extn202") == 3; }, kWaitMs));

    // The conference view: nothing asked, the timers stop.
    Files().ClearRequests();
    // The search text is unchanged, so the view mode is what holds the handlers back this time.
    gp_Directory->DirectoryViewMode = 0;
    View().DirectoryViewTimer().start();
    View().DirectoryViewTimerTimer();
    View().UserPropertiesTimerTimer();
    EXPECT_FALSE(View().DirectoryViewTimer().isActive());
    gp_Directory->DirectoryViewMode = 1;
    // Time for an unwanted request to arrive before the count of 0 is taken.
    PumpEventsFor(200);
    EXPECT_EQ(Requests("nasystemw/user_info3/Extn202"), 0);
}

TEST_F(DirectoryView, SendEmailHandsTheDesktopTheEncodedAddressOfTheSelectedEntry) {
    QList<QUrl> opened;
    // Collects the links and reports success, so that no mail program is started.
    SetOpenUrlHook([&](const QUrl &url) {
        opened << url;
        return true;
    });
    UseOwnEntries({FakeEntry(LocalEntryType, "Ann", "", "100", "", "ann+desk@hollex.test"),
                   FakeEntry(LocalEntryType, "Bob", "", "200", "", "bob@x.test?bcc=eve@x.test")});
    Form().SearchEditBox->clear();
    QTreeView *list = Form().SearchItemsListView;
    // Makes the row current and selected in one call, dropping the earlier selection.
    const auto select = [&](int row) {
        list->selectionModel()->setCurrentIndex(Form().SearchItemsModel->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    };
    // No contacts store: the mail link needs none, from the Tools menu and from its key alike.
    ASSERT_FALSE(QFileInfo::exists(GetUserDataPath(Q("/Data/Contacts"))));
    select(0);
    Form().ToolsSendMail->trigger();
    ASSERT_EQ(Form().ToolsSendMail->shortcut(), QKeySequence(Q("Ctrl+E")));
    // A key event needs a widget to go to; without a focused one the form itself receives it.
    PressKey(Form().focusWidget() ? Form().focusWidget() : &Form(), Qt::Key_E, Qt::ControlModifier);
    // An address that would add a recipient is refused.
    select(1);
    // Adds nothing to the list of opened links: the address holds a question mark and a second at
    // sign.
    Form().ToolsSendMail->trigger();
    // Without a selected entry the item is off; the command itself opens a bare address.
    list->selectionModel()->clear();
    EXPECT_FALSE(Form().ToolsSendMail->isEnabled());
    // A disabled action ignores trigger(), so the command's slot is called directly.
    View().ToolsSendMailClick();
    // Three links in all: the menu, the key and the bare address. The refused one is not among
    // them.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), Q("mailto:ann%2Bdesk@hollex.test"));
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(opened[2].toString(QUrl::FullyEncoded), Q("mailto:"));
}

TEST_F(DirectoryView, TheExportWritesTheSortedEntriesAsCommaTextInUtf16) {
    UseOwnEntries({FakeEntry(LocalEntryType, "Zed", "", "300"),
                   FakeEntry(LocalEntryType, "Berg, Anna", "", "200"),
                   FakeEntry(LocalEntryType, "adam", "", "100", "0770", "adam@x.test")});
    // Narrows the view to a single entry first, so the three lines in the file show that the
    // export does not follow the search text.
    Type("Zed");
    ASSERT_EQ(View().DirectoryPanel(), 3);
    const QString file = window.Path(Q("documents/export.csv"));
    TOpenFileRequest asked;
    // Stands in for the save dialog: it keeps the request for the checks below, hands back a path
    // and returns true for a confirmed choice.
    SetSaveFileHook([&](const TOpenFileRequest &request, QString &chosen) {
        asked = request;
        chosen = file;
        return true;
    });
    Form().DirectoryExport->trigger();
    EXPECT_EQ(asked.Title, Q("Export Directory"));
    EXPECT_EQ(asked.DefaultExtension, Q("csv"));
    EXPECT_EQ(asked.Folder, GetUserDataPath(Q("\\Data")));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // FF FE is the byte order mark of little-endian UTF-16.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // Skips the two bytes of the mark and halves the rest, because the length is counted in 16-bit
    // units and not in bytes.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // The last line ends with a line break too; skipping empty parts drops the empty piece after
    // it.
    const QStringList lines = text.split(Q("\r\n"), Qt::SkipEmptyParts);
    // The lines are sorted as written: a quoted name first.
    ASSERT_EQ(lines.size(), 3) << qPrintable(text);
    // The comma in the name makes the quotes necessary, and a quote sorts before the letters. Case
    // is ignored among the letters: adam comes before Zed, although a capital Z has the lower
    // code.
    EXPECT_TRUE(lines[0].startsWith(Q("\"Berg, Anna\",200,"))) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[1].startsWith(Q("adam,100,0770,"))) << qPrintable(lines[1]);
    EXPECT_TRUE(lines[1].endsWith(Q("adam@x.test")));
    EXPECT_TRUE(lines[2].startsWith(Q("Zed,300")));
    // The list follows the search box again.
    EXPECT_EQ(Rows(), QStringList{Q("Zed")});
    // A cancelled dialog writes nothing.
    QFile::remove(file);
    SetSaveFileHook([](const TOpenFileRequest &, QString &) { return false; });
    Form().DirectoryExport->trigger();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(DirectoryView, EntriesFreedUnderTheShownListAndPanelAreNeverRead) {
    // A user-list reply replaces the user entries under a shown user panel and a shown list.
    Type("Anna Berg");
    ASSERT_NE(View().UserProperties(), nullptr);
    // The trace already holds the end of earlier list replies, so the wait looks for a count above
    // this one.
    const int before = MainWindowSandbox::TraceText().count(Q("KorvoTFTPUser8List():End"));
    ASSERT_TRUE(gp_Korvo->TFTPUserList8());
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return MainWindowSandbox::TraceText().count(Q("KorvoTFTPUser8List():End")) > before; },
        kWaitMs));
    // Used right after the entries were replaced: the command and the refresh have to cope with a
    // panel whose entry is gone.
    View().DirectoryPropertiesClick();
    Form().DirectoryView().RefreshSearchView();
    Type("a");
    ASSERT_GE(Rows().size(), 2);
    // A selected row is needed, because the selection too refers to an entry that the next reply
    // frees.
    Form().SearchItemsListView->selectionModel()->setCurrentIndex(Form().SearchItemsModel->index(0, 0),
                                                                  QItemSelectionModel::ClearAndSelect |
                                                                      QItemSelectionModel::Rows);
    const int again = MainWindowSandbox::TraceText().count(Q("KorvoTFTPUser8List():End"));
    ASSERT_TRUE(gp_Korvo->TFTPUserList8());
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return MainWindowSandbox::TraceText().count(Q("KorvoTFTPUser8List():End")) > again; },
        kWaitMs));
    // repaint() draws at once, so the rows are read here and not at some later event.
    Form().SearchItemsListView->repaint();
    // The number itself does not matter; the call is made because it goes through the selection to
    // the entry.
    Form().DirectoryView().GetSelectedEntryNumber();
    Form().DirectoryView().RefreshSearchView();
    EXPECT_TRUE(Rows().contains(Q("Anna Berg")));

    // Entries of another source freed under the list: it follows at once.
    UseOwnEntries(
        {FakeEntry(LocalEntryType, "Sam", "", "100", "0770"), FakeEntry(LocalEntryType, "Sue", "", "200")});
    ASSERT_EQ(Rows().size(), 2);
    Form().SearchItemsListView->selectionModel()->setCurrentIndex(Form().SearchItemsModel->index(0, 0),
                                                                  QItemSelectionModel::ClearAndSelect |
                                                                      QItemSelectionModel::Rows);
    Form().SearchItemsListView->repaint();
    source.RemoveAll();
    // No events are pumped in between: the list has to drop its rows while the source removes the
    // entries, or a paint could reach freed ones.
    EXPECT_EQ(Form().SearchItemsModel->rowCount(), 0);
    EXPECT_EQ(Form().DirectoryView().GetSelectedEntry(), nullptr);
    Form().SearchItemsListView->repaint();
}

TEST_F(DirectoryView, TheListsColumnsComeBackToTheirWidthOnceTheListIsWideEnoughAgain) {
    QTreeView *list = Form().SearchItemsListView;
    // Two columns of 175 need 350. At 300 each is cut to 150.
    list->resize(300, list->height());
    TDirectoryViewController::FitListViewColumns(list);
    EXPECT_EQ(list->header()->sectionSize(0), 150);
    // At 400 both fit again. The result is 175 and not 150, so the fitting starts from the
    // original widths and not from the current ones.
    list->resize(400, list->height());
    TDirectoryViewController::FitListViewColumns(list);
    EXPECT_EQ(list->header()->sectionSize(0), 175);
    // A change of the list's size fits it again by itself.
    list->header()->resizeSection(0, 40);
    QResizeEvent resized(list->size(), QSize(300, list->height()));
    // Sent directly, so the list handles it before the check.
    QCoreApplication::sendEvent(list, &resized);
    // The layout may have given the list another width by now, so the expected value is worked out
    // from the actual one: 175 from 350 upwards, half the width below.
    EXPECT_EQ(list->header()->sectionSize(0), list->width() >= 350 ? 175 : list->width() / 2);
}

TEST_F(DirectoryView, TypingIntoTheSearchTakesTheFocusAndTheMarkedChangeEmptiesTheBoxOnce) {
    QLineEdit *search = Form().SearchEditBox;
    search->setText(Q("Support"));
    // The focus is moved away from the box, because the way a typed character is taken depends on
    // where the focus is.
    Form().SearchItemsListView->setFocus();
    ASSERT_TRUE(
        PumpEventsUntil([&] { return QApplication::focusWidget() == Form().SearchItemsListView; }, kWaitMs));
    EXPECT_FALSE(View().SearchBoxFocused());
    // The box takes the focus and drops what it held for the character.
    View().TypeIntoSearch(QLatin1Char('a'));
    EXPECT_EQ(search->text(), Q("a"));
    EXPECT_TRUE(View().SearchBoxFocused());
    EXPECT_TRUE(Rows().contains(Q("Anna Berg")));
    EXPECT_FALSE(Rows().contains(Q("Gus Holm")));
    // Marked, the next change (a paste) empties the box instead, and every entry is listed again;
    // the change after it is the box's.
    View().SetClearSearchOnChange(true);
    // Emptying the box is itself a change of its text. The mark has to be gone by then, and the
    // insertion after it must stay.
    search->insert(Q("x"));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(View().ClearSearchOnChange());
    EXPECT_EQ(Rows().size(), 9);
    search->insert(Q("Gu"));
    EXPECT_EQ(search->text(), Q("Gu"));
    // A key typed in the main window takes the mark away first: it reaches the box as typed.
    View().SetClearSearchOnChange(true);
    // The text grows from "Gu" to "Gus". Had the mark still been there when the character arrived,
    // the box would have been emptied.
    PressKey(search, Qt::Key_S, Qt::NoModifier, Q("s"));
    EXPECT_EQ(search->text(), Q("Gus"));
    EXPECT_FALSE(View().ClearSearchOnChange());
    EXPECT_TRUE(Rows().contains(Q("Gus Holm")));
}

// ---- The view alone ----
// No main window: the widget tree built on a bare form, a stand-in host, fakes of the neighbours'
// interfaces the view declares, and a small directory of the fake source's entries.

namespace {

// Supplies what the view wants from its window: an active form that is not terminating, a skin, no
// engine, and messaging inputs left at their defaults. The controls are real and are built on a
// plain main window.
class FakeDirectoryViewHost : public TDirectoryViewHost {
public:
    // The body runs after the members below have been constructed, so the form and the owner are
    // ready to take the controls.
    FakeDirectoryViewHost() { Controls.BuildControls(&Form, &Owner); }
    bool IsMainFormActive() const override { return true; }
    TSkinData &ChildSkinData() override { return Skin; }
    void FillMessagingInputs(TMessagingInputs &) const override {}
    QWidget *Window() override { return &Form; }
    // With no engine there is nothing to send through; the requests can be seen because the view
    // asks for them by a signal.
    TTelephonyEngine *Engine() const override { return nullptr; }
    bool Terminating() const override { return false; }

    TComponent Owner{nullptr, QStringLiteral("PultraForm")};
    QMainWindow Form;
    TPultraFormControls Controls;
    TSkinData Skin;

protected:
    void WriteTrace(const std::string &) const override {}
};

class FakeViewSession : public TDirectoryViewSession {
public:
    const ServerAddresses_t &ServerAddresses() const override { return Addresses; }
    ServerAddresses_t Addresses;
};

// Lets a test choose the view mode and counts how often the source settings are applied. There is
// no local directory, and both indexes are -1.
class FakeViewSources : public TDirectoryViewSources {
public:
    int DirectoryViewMode() const override { return Mode; }
    TLocalDirectory *LocalDirectory() const override { return nullptr; }
    int LocalDirIndex() const override { return -1; }
    int OutlookDirIndex() const override { return -1; }
    void ApplySourceSettings() override { ++SourceSettingsApplied; }
    void ApplyDirectorySettings() override {}
    // 1 the directory, 0 the conferences.
    int Mode = 1;
    int SourceSettingsApplied = 0;
};

// Has no calls and simply remembers the panel mode, so a test can set one and see what the view
// makes of it.
class FakeViewCalls : public TDirectoryViewCalls {
public:
    TCall *GetCurrentCall() const override { return nullptr; }
    TOnHold *GetHeldCallsFrame() const override { return nullptr; }
    int BsidePanelMode() const override { return Mode; }
    void SetBsidePanelMode(int mode) override { Mode = mode; }
    int Mode = 0;
};

// The tagged requests the view asks the router for, as they would be sent.
struct ViewRequests {
    // One string for each request, made of the tag, the file and the argument with spaces between
    // them.
    std::vector<std::string> Requests;
};

// Wires the controller to the fakes and two global lists that belong to the fixture. Key presses
// go into the real search box, and results come back through the list model, the controller's
// signals and the collected requests.
class DirectoryViewAlone : public ConsoleTest {
protected:
    void SetUp() override {
        // The globals are set before the view is made, since the view's code finds the directory
        // and the users through them.
        gp_Directory = &directory;
        gp_UserList = &users;
        ASSERT_TRUE(source.Register(&directory));
        // Two names that both start with "An", so that two typed letters leave a choice and four
        // settle it.
        source.Add(FakeEntry(UserEntryType, "Anna Berg", "201", "201"));
        source.Add(FakeEntry(UserEntryType, "Anton Fry", "202", "202"));
        source.Add(FakeEntry(DirectoryEntryType, "Taxi", "", "01632960999"));
        view = std::make_unique<TDirectoryViewController>(host, TDirectoryViewControls(host.Controls),
                                                          TDirectoryViewNeighbours{session, sources, calls});
        // Connected before Bind(), so a request made while binding would be caught as well. The
        // view is also the context object, so the connection ends with it.
        QObject::connect(view.get(), &TDirectoryViewController::TaggedRequestAsked, view.get(),
                         [this](const QByteArray &tag, const QByteArray &file, const QString &argument) {
                             files.Requests.push_back(tag.toStdString() + " " + file.toStdString() + " " +
                                                      argument.toStdString());
                         });
        view->Bind();
    }
    void TearDown() override {
        // The view goes first, while the globals still point to living lists. They are then set to
        // null, because the lists end with the fixture.
        view.reset();
        gp_Directory = nullptr;
        gp_UserList = nullptr;
    }

    QLineEdit *SearchBox() { return host.Controls.SearchEditBox; }
    QStringList Rows() {
        QStringList rows;
        const TSearchListModel *model = host.Controls.SearchItemsModel;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }

    TUserList users;
    TDirectory directory{true, 0};
    FakeDirectorySource source;
    FakeDirectoryViewHost host;
    FakeViewSession session;
    FakeViewSources sources;
    FakeViewCalls calls;
    ViewRequests files;
    std::unique_ptr<TDirectoryViewController> view;
};

} // namespace

// Each typed character searches the directory and announces the selection; the one user found asks
// the router for the user's status once, and the same user typed further asks no more.
TEST_F(DirectoryViewAlone, TypingSearchesTheDirectoryAndTheOneUserFoundIsAskedForOnce) {
    // The spies are made before the first key, so they count the announcements of each typed
    // character.
    QSignalSpy selection(view.get(), &TDirectoryViewController::SelectionChanged);
    QSignalSpy conference(view.get(), &TDirectoryViewController::ConferenceSearchChanged);

    // With two matches there is a list but no single user, so nobody is selected and no status is
    // asked for.
    TypeKeys(SearchBox(), Q("An"));
    EXPECT_EQ(Rows(), QStringList({Q("Anna Berg"), Q("Anton Fry")}));
    EXPECT_GE(selection.count(), 2);
    EXPECT_TRUE(files.Requests.empty());
    EXPECT_EQ(view->GetSelectedEntry(), nullptr);

    // The box now reads Anna, which leaves one match. That match counts as selected without a
    // click, and its status is asked for by 201.
    TypeKeys(SearchBox(), Q("na"));
    EXPECT_EQ(Rows(), QStringList({Q("Anna Berg")}));
    ASSERT_NE(view->GetSelectedEntry(), nullptr);
    EXPECT_EQ(view->GetSelectedEntry()->GetDisplayName(), Q("Anna Berg"));
    EXPECT_EQ(view->SelectedSearchUserName(), Q("Anna Berg"));
    EXPECT_EQ(files.Requests,
              std::vector<std::string>{"UserInfo3|UserEntry:GetStatus nasystemw/user_info3 201"});

    const qsizetype before = selection.count();
    // Five more characters give at least five announcements, while the list of requests stays at
    // one because the user found is the same.
    TypeKeys(SearchBox(), Q(" Berg"));
    EXPECT_EQ(files.Requests.size(), 1u);
    EXPECT_GE(selection.count(), before + 5);
    EXPECT_TRUE(conference.isEmpty());
}

// In the conference view the typed text picks the conference: the view announces that, and the
// directory is not searched.
TEST_F(DirectoryViewAlone, InTheConferenceViewTypingAnnouncesTheConferenceSearchAndSearchesNoDirectory) {
    // The view asks for the mode through the interface, so it can be changed after the view has
    // been bound.
    sources.Mode = 0;
    QSignalSpy selection(view.get(), &TDirectoryViewController::SelectionChanged);
    QSignalSpy conference(view.get(), &TDirectoryViewController::ConferenceSearchChanged);

    TypeKeys(SearchBox(), Q("Ta"));
    // Two letters, two announcements of each kind.
    EXPECT_EQ(conference.count(), 2);
    EXPECT_EQ(selection.count(), 2);
    EXPECT_EQ(sources.SourceSettingsApplied, 0);
    // Taxi would match the typed text, so an empty list shows that the directory was not searched.
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_TRUE(files.Requests.empty());
}

// New Search brings the directory back in place of the script or call panel and empties the box,
// which announces the selection gone.
TEST_F(DirectoryViewAlone, NewSearchBringsTheDirectoryPanelBackAndEmptiesTheBox) {
    TypeKeys(SearchBox(), Q("Taxi"));
    ASSERT_NE(view->GetSelectedEntry(), nullptr);
    // Stands for another panel being shown in the directory's place; the command has to set it
    // back to 0.
    calls.Mode = 1;
    // Made after the typing, so only what the command announces is counted.
    QSignalSpy selection(view.get(), &TDirectoryViewController::SelectionChanged);

    host.Controls.DirectorySearchMenuItem->trigger();
    EXPECT_EQ(calls.Mode, 0);
    EXPECT_TRUE(SearchBox()->text().isEmpty());
    EXPECT_GE(selection.count(), 1);
    EXPECT_EQ(view->GetSelectedEntry(), nullptr);
}
