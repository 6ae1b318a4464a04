// The options dialog's local directory editor on files in a temporary folder; the entry, message
// and open-file dialogs answered through their hooks.
#include "tests/console/ConsoleTestEnvironment.h"

#include "console/Browseutilunit.h"
#include "console/SharedLists.h"
#include "console/calls/Doorentry.h"
#include "console/people/CustomCallForm.h"
#include "console/people/Directory.h"
#include "console/settings/Keymapping.h"
#include "console/settings/LocalDirectoryModel.h"
#include "console/settings/Options.h"
#include "console/settings/OptionsListPage.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "platform/StringList.h"
#include "platform/TextEncoding.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <memory>
#include <vector>

namespace {

// Encodes the text as a directory file's contents. Line ends are not added, so callers write each
// \r\n themselves.
QByteArray Utf16File(const char *text) {
    return EncodeText(Q(text), TTextEncoding::UTF16LE);
}

// Runs the local directory editor on files under the test's temporary folder. Tests set up what
// the hooks will answer in m_Answer, m_Chosen and m_Entries, and the hooks record what they were
// asked in m_Boxes, m_Requests and m_Shown. The file and the directory setting must be in place
// before Make(), and an answer before the action that opens its dialog. Added, edited and deleted
// rows reach the file at OK, or on a Yes before another file is opened.
class OptionsLocalDirectoryTest : public ConsoleTest {
protected:
    OptionsLocalDirectoryTest() : m_Settings(Q("DejaVu Sans"), 8, QSize(1024, 768)), m_Directory(true, 0) {
        gp_TemplateSettings = &m_Settings;
        gp_Directory = &m_Directory;
        m_File = Path(Q("data/LocalDir.csv"));
        // Only the folder is made. The file stays missing so that a test can see the form create
        // it.
        QDir().mkpath(Path(Q("data")));
        m_Directory.LocalDirectoryFile = m_File;
        GetKeyMapping()->RestoreDefaults();
        // The door settings are shared beyond this fixture, and one test types a door name, so
        // they are reset before and after each test.
        GetDoorEntry()->SetDefaults();
        // Reads m_Answer when a box opens, not when the hook is set, so a test can change the
        // answer between steps.
        SetMessageBoxHook([this](const MessageBoxInfo_t &info) {
            m_Boxes.push_back(info);
            return m_Answer;
        });
        // An empty m_Chosen stands for a cancelled chooser. The request is recorded either way.
        SetOpenFileHook([this](const TOpenFileRequest &request, QString &chosen) {
            m_Requests.push_back(request);
            chosen = m_Chosen;
            return !m_Chosen.isEmpty();
        });
        // Every entry dialog takes the next entry of m_Entries, or is cancelled when none is left.
        SetModalRunner([this](QDialog *dialog) {
            auto *form = qobject_cast<TCustomCallForm *>(dialog);
            if (!form)
                return 2;
            // Taken before anything is typed, so m_Shown holds what the form was opened with:
            // empty fields for a new entry, the row's values for an edit.
            m_Shown.push_back({form->NameEdit->text(), form->NumberEdit->text(), form->ScriptFileEdit->text(),
                               form->MediaFileEdit->text()});
            if (m_Entries.empty())
                return 2;
            // Copied, because erasing the first element would leave a reference to it dangling.
            const CustomCallEntry_t entry = m_Entries.front();
            m_Entries.erase(m_Entries.begin());
            form->NameEdit->setText(entry.Name);
            form->NumberEdit->setText(entry.Number);
            form->ScriptFileEdit->setText(entry.ScriptFile);
            form->MediaFileEdit->setText(entry.MediaFile);
            // Goes through the button, so a disabled OK would do nothing and the entry would not
            // be accepted.
            form->OKButton->click();
            return form->result();
        });
    }
    // All three hooks capture this fixture and have to be removed before its members are
    // destroyed.
    ~OptionsLocalDirectoryTest() override {
        SetMessageBoxHook(nullptr);
        SetOpenFileHook(nullptr);
        SetModalRunner(nullptr);
        GetDoorEntry()->SetDefaults();
        gp_Directory = nullptr;
    }

    std::unique_ptr<TOptionsForm> Make() {
        return std::make_unique<TOptionsForm>(nullptr, nullptr, nullptr, TOptionsContext{});
    }
    // The file's lines, which must carry the byte-order mark.
    QStringList FileLines(const QString &path) {
        // The byte-order mark is checked on the raw bytes before the text is decoded. EXPECT is
        // used because ASSERT cannot be used in a function that returns a value.
        const QByteArray bytes = ReadBytes(path);
        EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << path.toStdString();
        QString text;
        EXPECT_TRUE(ReadTextFile(path, text, TTextEncoding::UTF16LENoBOM));
        TStringList lines;
        lines.SetText(text);
        return lines.ToQStringList();
    }
    static QStringList Names(TOptionsForm &form) {
        QStringList names;
        QAbstractItemModel *model = form.IncomingCalls().LocalDirectoryListView->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, TLocalDirectoryModel::NameColumn).data().toString();
        return names;
    }
    static TOptionsListPage *Page(TOptionsForm &form) { return form.IncomingCalls().LocalDirectoryListPage; }
    // Also checks that the button and the menu item for the command agree, so one call in a test
    // covers both.
    static bool Enabled(TOptionsForm &form, TOptionsListPage::Command command) {
        const bool button = Page(form)->Button(command)->isEnabled();
        EXPECT_EQ(Page(form)->Item(command)->isEnabled(), button) << command;
        return button;
    }

    TTemplateSettings m_Settings;
    TDirectory m_Directory;
    QString m_File;
    std::vector<MessageBoxInfo_t> m_Boxes;
    int m_Answer = IDOK;
    std::vector<TOpenFileRequest> m_Requests;
    QString m_Chosen;
    std::vector<CustomCallEntry_t> m_Entries;
    std::vector<CustomCallEntry_t> m_Shown;
};

// A line holds name, number, media file, script file, but the columns show the script before the
// media file. Reading and writing must therefore both swap the last two fields: "ring.wav,bob.txt"
// shows as bob.txt in column 2 and ring.wav in column 3.
TEST_F(OptionsLocalDirectoryTest, FieldsShowInTheirColumnsAndAnUnchangedEditWritesTheSameLine) {
    WriteBytes(m_File, Utf16File("Bob,201,ring.wav,bob.txt\r\n"));
    auto form = Make();
    const QAbstractItemModel *model = form->IncomingCalls().LocalDirectoryListView->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), Q("Bob"));
    EXPECT_EQ(model->index(0, 1).data().toString(), Q("201"));
    EXPECT_EQ(model->index(0, 2).data().toString(), Q("bob.txt"));
    EXPECT_EQ(model->index(0, 3).data().toString(), Q("ring.wav"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), Q("Script File"));
    EXPECT_EQ(Page(*form)->Selected(), 0);

    // The same values as the row, in the entry's order with the script before the media file.
    m_Entries.push_back({Q("Bob"), Q("201"), Q("bob.txt"), Q("ring.wav")});
    Page(*form)->Item(TOptionsListPage::EditCommand)->trigger();
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].ScriptFile, Q("bob.txt"));
    EXPECT_EQ(m_Shown[0].MediaFile, Q("ring.wav"));
    // Accepting the edit dialog marks the list as changed even when no field differs.
    EXPECT_TRUE(form->IncomingCalls().LocalDirectoryModified());
    form->OKButtonClick();
    EXPECT_EQ(form->result(), TOptionsForm::OkResult);
    EXPECT_EQ(FileLines(m_File), QStringList{Q("Bob,201,ring.wav,bob.txt")});
    EXPECT_EQ(m_Directory.LocalDirectoryFile, m_File);
}

TEST_F(OptionsLocalDirectoryTest, LinesSortIgnoringCaseAndKeepDuplicates) {
    auto form = Make();
    // The missing file was made, empty.
    EXPECT_TRUE(QFile::exists(m_File));
    // The new file has no bytes at all, not even a byte-order mark.
    EXPECT_EQ(ReadBytes(m_File).size(), 0);
    EXPECT_FALSE(Enabled(*form, TOptionsListPage::EditCommand));
    // Entered out of order and with a repeat. A comparison by character code would put Bob first,
    // since capital letters come before small ones; ignoring case puts both alice rows ahead of
    // him.
    m_Entries = {{Q("Bob"), Q("201"), {}, {}},
                 {Q("alice"), Q("202"), Q("a.txt"), {}},
                 {Q("alice"), Q("202"), Q("a.txt"), {}}};
    for (int i = 0; i < 3; ++i)
        Page(*form)->Button(TOptionsListPage::NewCommand)->click();
    EXPECT_EQ(Names(*form), (QStringList{Q("alice"), Q("alice"), Q("Bob")}));
    // The new entry is the selected row.
    ASSERT_GE(Page(*form)->Selected(), 0);
    // Compares the name and not a row number, because the two alice rows are equal and either
    // index would do.
    EXPECT_EQ(Names(*form)[Page(*form)->Selected()], Q("alice"));
    EXPECT_TRUE(m_Shown[0].Name.isEmpty());
    form->OKButtonClick();
    // Empty fields keep their commas, so every line has four fields: Bob without files is written
    // as "Bob,201,,".
    EXPECT_EQ(FileLines(m_File), (QStringList{Q("alice,202,,a.txt"), Q("alice,202,,a.txt"), Q("Bob,201,,")}));
}

// Ann's line has an empty number and is left out when the file is read. The save writes the rows
// of the list, so her line is gone from the file afterwards.
TEST_F(OptionsLocalDirectoryTest, ALineWithoutANumberIsNotShownAndGoneAfterTheSave) {
    WriteBytes(m_File, Utf16File("Ann,,a.wav,\r\nBob,201,,\r\n"));
    auto form = Make();
    EXPECT_EQ(Names(*form), QStringList{Q("Bob")});
    // Gives OK a change to save.
    m_Entries.push_back({Q("Carl"), Q("203"), {}, {}});
    form->IncomingCalls().NewLocalDirectoryEntryButtonClick();
    form->OKButtonClick();
    EXPECT_EQ(FileLines(m_File), (QStringList{Q("Bob,201,,"), Q("Carl,203,,")}));
}

TEST_F(OptionsLocalDirectoryTest, DeletingTheOnlyRowLeavesAnEmptyListOutOfTheTabOrder) {
    WriteBytes(m_File, Utf16File("Bob,201,,\r\nCarl,203,,\r\n"));
    auto form = Make();
    // Deleting row 1 of 2 moves the selection up to row 0, and deleting that one leaves -1.
    Page(*form)->Select(1);
    form->IncomingCalls().DeleteLocalDirectoryEntryButtonClick();
    EXPECT_EQ(Page(*form)->Selected(), 0);
    form->IncomingCalls().DeleteLocalDirectoryEntryButtonClick();
    EXPECT_EQ(Page(*form)->Selected(), -1);
    EXPECT_EQ(form->IncomingCalls().LocalDirectoryListView->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(Enabled(*form, TOptionsListPage::EditCommand));
    EXPECT_FALSE(Enabled(*form, TOptionsListPage::DeleteCommand));
    EXPECT_TRUE(Enabled(*form, TOptionsListPage::NewCommand));
    EXPECT_TRUE(form->IncomingCalls().LocalDirectoryModified());
}

TEST_F(OptionsLocalDirectoryTest, AReadOnlyFileIsShownButCannotBeEdited) {
    WriteBytes(m_File, Utf16File("Bob,201,,\r\n"));
    // Takes away write permission for everyone, and must come before Make() because the form
    // decides while loading whether editing is allowed.
    ASSERT_TRUE(QFile::setPermissions(m_File, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    auto form = Make();
    EXPECT_EQ(Names(*form), QStringList{Q("Bob")});
    EXPECT_EQ(Page(*form)->Selected(), 0);
    for (auto command :
         {TOptionsListPage::NewCommand, TOptionsListPage::EditCommand, TOptionsListPage::DeleteCommand})
        EXPECT_FALSE(Enabled(*form, command)) << command;
    // Calls the handler past the disabled button; it has to refuse by itself, and Bob must still
    // be listed.
    form->IncomingCalls().DeleteLocalDirectoryEntryButtonClick();
    EXPECT_EQ(Names(*form), QStringList{Q("Bob")});
}

TEST_F(OptionsLocalDirectoryTest, OpeningAnotherFileAfterAChangeAsksFirst) {
    const QString other = Path(Q("other/Other.csv"));
    WriteBytes(other, Utf16File("Zed,900,,\r\n"));
    const QByteArray original = Utf16File("Bob,201,,\r\n");
    // Cancel stops before the chooser and keeps the edited list, No opens the other file and drops
    // the change, and Yes saves first and then opens it.
    const struct {
        int Answer;
        bool Opened;
        QStringList Saved;
    } cases[] = {
        {IDCANCEL, false, {Q("Bob,201,,")}},
        {IDNO, true, {Q("Bob,201,,")}},
        {IDYES, true, {Q("Bob,201,,"), Q("Carl,203,,")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Answer);
        // Restored for each case, because an earlier one may have written Carl's line to the file.
        WriteBytes(m_File, original);
        m_Boxes.clear();
        m_Requests.clear();
        auto form = Make();
        m_Entries.push_back({Q("Carl"), Q("203"), {}, {}});
        form->IncomingCalls().NewLocalDirectoryEntryButtonClick();
        m_Answer = c.Answer;
        m_Chosen = other;
        form->IncomingCalls().OpenLocalDirectoryFileButton->click();
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0].Caption, Q("Hollex Pultra"));
        EXPECT_EQ(m_Boxes[0].Flags, 51u);
        EXPECT_EQ(
            m_Boxes[0].Text,
            Q("You have made changes to the Hollex Pultra Local Directory file that have not been saved.\n\n"
              "Do you want to save these changes before opening a different Pultra Local Directory file?"));
        // The question comes before the chooser, so after Cancel no open-file request is made.
        EXPECT_EQ(m_Requests.size(), c.Opened ? 1u : 0u);
        if (c.Opened) {
            EXPECT_EQ(m_Requests[0].Title, Q("Browse for Hollex Pultra Local Directory File"));
            EXPECT_EQ(m_Requests[0].DefaultExtension, Q("csv"));
            // The chooser starts at the file now being edited, with its folder and its name passed
            // separately.
            EXPECT_EQ(m_Requests[0].Folder, Path(Q("data")));
            EXPECT_EQ(m_Requests[0].FileName, Q("LocalDir.csv"));
            EXPECT_EQ(form->IncomingCalls().LocalDirectoryPath(), other);
            EXPECT_EQ(Names(*form), QStringList{Q("Zed")});
            // The newly loaded file starts unmodified, whether the old changes were saved or
            // dropped.
            EXPECT_FALSE(form->IncomingCalls().LocalDirectoryModified());
        } else {
            EXPECT_EQ(form->IncomingCalls().LocalDirectoryPath(), m_File);
            EXPECT_EQ(Names(*form), (QStringList{Q("Bob"), Q("Carl")}));
            EXPECT_TRUE(form->IncomingCalls().LocalDirectoryModified());
        }
        // Checked before OK is pressed, so the saved lines can only come from the Yes answer.
        if (c.Answer == IDYES)
            EXPECT_EQ(FileLines(m_File), c.Saved);
        else
            EXPECT_EQ(ReadBytes(m_File), original);
        // The opened path becomes the setting only at OK. After Cancel the form is still on
        // m_File, so the setting keeps that path.
        form->OKButtonClick();
        EXPECT_EQ(m_Directory.LocalDirectoryFile, c.Opened ? other : m_File);
        // Puts the setting back, since the next form loads the file it names.
        m_Directory.LocalDirectoryFile = m_File;
    }
}

TEST_F(OptionsLocalDirectoryTest, CancelLeavesFileAndSettingAsTheyWere) {
    const QByteArray original = Utf16File("Bob,201,,\r\n");
    WriteBytes(m_File, original);
    const QString other = Path(Q("Other.csv"));
    WriteBytes(other, Utf16File("Zed,900,,\r\n"));
    auto form = Make();
    m_Entries.push_back({Q("Carl"), Q("203"), {}, {}});
    form->IncomingCalls().NewLocalDirectoryEntryButtonClick();
    form->CancelButtonClick();
    EXPECT_EQ(ReadBytes(m_File), original);

    // The second form has no edits. It only switches files, which shows that Cancel discards the
    // chosen path as well as changed rows.
    auto second = Make();
    m_Answer = IDNO;
    m_Chosen = other;
    second->IncomingCalls().OpenLocalDirectoryFileButtonClick();
    // Makes sure the form really moved to the other file; otherwise the unchanged setting below
    // would prove nothing.
    ASSERT_EQ(second->IncomingCalls().LocalDirectoryPath(), other);
    second->CancelButtonClick();
    EXPECT_EQ(m_Directory.LocalDirectoryFile, m_File);
}

TEST_F(OptionsLocalDirectoryTest, AFailedSaveIsShownAndKeepsTheDialogOpenWithNothingWritten) {
    // A folder that cannot be made, whoever runs the test: its parent is a file.
    WriteBytes(Path(Q("blocked")), "x");
    m_File = Path(Q("blocked/LocalDir.csv"));
    // Differs from the path chosen below, so the test can tell whether the failed OK changed the
    // setting.
    m_Directory.LocalDirectoryFile = Q("/elsewhere/LocalDir.csv");
    auto form = Make();
    m_Chosen.clear();
    // Opened through the chooser, so that the setting would change at OK.
    m_Chosen = m_File;
    form->IncomingCalls().OpenLocalDirectoryFileButtonClick();
    ASSERT_EQ(form->IncomingCalls().LocalDirectoryPath(), m_File);
    // The file cannot be created, yet the form takes the path and allows new entries, so the
    // failure first shows when saving.
    ASSERT_TRUE(Enabled(*form, TOptionsListPage::NewCommand));
    m_Entries.push_back({Q("Carl"), Q("203"), {}, {}});
    form->IncomingCalls().NewLocalDirectoryEntryButtonClick();
    // A change on another page. It must not be applied either, so OK has to save the directory
    // before it commits the other settings, and stop if that fails.
    form->Doors().DoorNameEdits[0]->setText(Q("Side"));
    // Drops boxes from the earlier steps, so the count below covers OK alone.
    m_Boxes.clear();
    form->OKButtonClick();
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].Text, Q("Unable to save the Hollex Pultra Local Directory file."));
    EXPECT_EQ(m_Boxes[0].Caption, Q("Hollex Pultra"));
    EXPECT_EQ(m_Boxes[0].Flags, 48u);
    EXPECT_NE(form->result(), TOptionsForm::OkResult);
    EXPECT_EQ(m_Directory.LocalDirectoryFile, Q("/elsewhere/LocalDir.csv"));
    EXPECT_NE(GetDoorEntry()->GetName(0), Q("Side"));
    // Carl is still listed and the list still counts as changed, so the entry is not lost and the
    // save can be tried again.
    EXPECT_EQ(Names(*form), QStringList{Q("Carl")});
    EXPECT_TRUE(form->IncomingCalls().LocalDirectoryModified());

    // Yes before opening another file: the failure is shown and the open stops.
    m_Boxes.clear();
    m_Requests.clear();
    m_Answer = IDYES;
    form->IncomingCalls().OpenLocalDirectoryFileButtonClick();
    // The first box is the question and the second the failed save. No request was recorded, so
    // the chooser was never reached.
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[1].Text, Q("Unable to save the Hollex Pultra Local Directory file."));
    EXPECT_TRUE(m_Requests.empty());
    EXPECT_EQ(Names(*form), QStringList{Q("Carl")});
}

} // namespace
