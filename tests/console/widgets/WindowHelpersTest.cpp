// The small helpers every form uses: edit filters, list-view columns, dial strings, version texts,
// the data folder and the browse dialogs.
#include "console/Browseutilunit.h"
#include "console/Phonenumberutil.h"
#include "console/Utilities.h"
#include "console/widgets/Editutil.h"
#include "console/widgets/Listviewutil.h"
#include "engine/Lang.h"
#include "platform/Component.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/HelperTraceRecorder.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTreeView>

namespace {

using WindowHelpersTest = ConsoleTest;

// The check runs inside textChanged and changes the text itself when it refuses something, so the
// lambda can be entered again before the outer call has returned. lastResult then depends on which
// call ends last, and it is read here only after accepted text.
TEST_F(WindowHelpersTest, AllowedCharsRejectATypedLetter) {
    QLineEdit edit;
    int changes = 0;
    bool lastResult = true;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] {
        ++changes;
        lastResult = CheckEditAllowedChars(&edit, DialCharacters);
    });
    edit.insert(QStringLiteral("12"));
    EXPECT_TRUE(lastResult);
    EXPECT_FALSE(edit.isUndoAvailable()); // accepted text clears the undo history
    edit.insert(QStringLiteral("3"));
    EXPECT_TRUE(lastResult);
    // The accepted "3" left nothing to undo, so this insert is the only step that can be taken
    // back: "123a" returns to "123", not to "12" or to an empty box.
    edit.insert(QStringLiteral("a"));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    EXPECT_EQ(edit.cursorPosition(), 3); // before the rejected character

    // Typed in the middle: the caret comes back before it.
    edit.setCursorPosition(1);
    edit.insert(QStringLiteral("x"));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    EXPECT_EQ(edit.cursorPosition(), 1);

    // A pasted run with one bad character is taken back whole.
    edit.setCursorPosition(3);
    // The characters *, # and 9 are allowed in themselves, yet none of them stays. Refusal takes
    // back the whole edit step instead of filtering it, otherwise the text would now be "123*#9".
    edit.insert(QStringLiteral("*#9z"));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    edit.insert(QStringLiteral("+*#"));
    EXPECT_EQ(edit.text(), QStringLiteral("123+*#"));
    // Only a lower bound is asked for, because the number of signals depends on how refused text
    // is taken back.
    EXPECT_GT(changes, 0);
}

// Here the check is called by hand after each edit instead of from the signal. The first, accepted
// call settles "Room" as the text that later refusals return to.
TEST_F(WindowHelpersTest, ForbiddenCharsForRoomNames) {
    QLineEdit edit;
    edit.insert(QStringLiteral("Room"));
    EXPECT_TRUE(CheckEditForbiddenChars(&edit, FileNameForbiddenCharacters));
    // Each pass starts from "Room" again, since the refused character has just been removed. These
    // nine are the printable characters Windows does not allow in a file name.
    for (const char *bad : {"/", "\\", ":", "*", "?", "\"", "<", ">", "|"}) {
        edit.insert(QString::fromLatin1(bad));
        EXPECT_FALSE(CheckEditForbiddenChars(&edit, FileNameForbiddenCharacters)) << bad;
        EXPECT_EQ(edit.text(), QStringLiteral("Room")) << bad;
    }
    // The list names what is refused, so a space, a digit and a letter outside ASCII all pass
    // without being listed.
    edit.insert(QStringLiteral(" 1 \u00E9"));
    EXPECT_TRUE(CheckEditForbiddenChars(&edit, FileNameForbiddenCharacters));
    // Text put in without an undo step loses the refused characters all the same.
    edit.setText(QStringLiteral("a/b"));
    // setText clears the undo history of a QLineEdit, so there is no earlier text to go back to.
    // Only the slash is dropped and "a/b" becomes "ab", but the result is still false because
    // something was refused.
    EXPECT_FALSE(CheckEditForbiddenChars(&edit, FileNameForbiddenCharacters));
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));
    // A null edit has nothing to refuse and counts as passed.
    EXPECT_TRUE(CheckEditAllowedChars(nullptr, DialCharacters));
}

TEST_F(WindowHelpersTest, ListViewColumns) {
    QTreeView view;
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Number"), QStringLiteral("Last")});
    view.setModel(&model);

    // Without the program-wide translator nothing changes.
    TranslateListViewColumn(&view, 0, QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));

    // The keys under [Messages] are the source texts and the values their translations. "Name" has
    // an entry too, so a header translated by mistake would be visible.
    const QString file = Path(QStringLiteral("de.ini"));
    WriteBytes(file, "[Messages]\nName=Name DE\nNumber=Nummer\n");
    TComponent owner(nullptr, QStringLiteral("MainForm"));
    auto *language = new TLanguage(&owner, QStringLiteral("Language"));
    language->SetLanguageFile(file);
    g_Language = language;
    TranslateListViewColumn(&view, 1, QStringLiteral("Number"));
    // Sections run from 0 to 2, so 3 and -1 lie just outside on either side. If -1 were treated as
    // 0, the first header would turn into "Name DE" and fail the check below.
    TranslateListViewColumn(&view, 3, QStringLiteral("Name"));
    TranslateListViewColumn(&view, -1, QStringLiteral("Name"));
    TranslateListViewColumn(nullptr, 0, QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nummer"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // g_Language is global and points to an object that belongs to this test, so it is cleared
    // before the test ends.
    g_Language = nullptr;

    // The view has to be shown so that its layout gives the viewport a real width. Stretching is
    // turned off because the header would otherwise size the last section itself and hide what the
    // helper does.
    view.resize(400, 200);
    view.show();
    view.header()->setStretchLastSection(false);
    view.header()->resizeSection(0, 100);
    view.header()->resizeSection(1, 50);
    view.header()->resizeSection(2, 30);
    FitListViewLastColumn(&view);
    // Columns 0 and 1 take 100 + 50, and the last one gets the rest. The sum uses the viewport and
    // not the 400 of the view, because the frame takes part of that.
    EXPECT_EQ(view.header()->sectionSize(2), view.viewport()->width() - 150);
    // Columns that fill the view already are left alone.
    view.header()->resizeSection(0, view.viewport()->width());
    // Column 0 now fills the viewport and column 1 still has 50, so the space left is -50. The
    // width of 30 must survive instead of becoming negative or zero.
    view.header()->resizeSection(2, 30);
    FitListViewLastColumn(&view);
    EXPECT_EQ(view.header()->sectionSize(2), 30);
    FitListViewLastColumn(nullptr);
}

// Digits, *, # and + are kept and everything else is dropped, including letters between digits:
// "ext. 12a3" gives "123".
TEST_F(WindowHelpersTest, StripDialString) {
    const std::pair<const char *, const char *> cases[] = {
        {"01234 567-89", "0123456789"},
        {"+44 (0)1234-567", "+4401234567"},
        {"*#12#", "*#12#"},
        {"ext. 12a3", "123"},
        {"", ""},
    };
    for (const auto &[number, stripped] : cases)
        EXPECT_EQ(StripDialString(QString::fromUtf8(number)), QString::fromUtf8(stripped)) << number;
}

// The rules describe a line in country 44, area 1234. The same area leaves the local number,
// another area gets 0 and its area code, and another country gets 00 and its country code. So "+44
// (20) 7946 0000" becomes 0 20 79460000 and "+1 (212) 555-0100" becomes 00 1 212 5550100.
TEST_F(WindowHelpersTest, CanonicalNumbersThroughTheDiallingRules) {
    TDiallingRules rules;
    rules.CountryCode = QStringLiteral("44");
    rules.AreaCode = QStringLiteral("1234");
    rules.NationalPrefix = QStringLiteral("0");
    rules.InternationalPrefix = QStringLiteral("00");
    struct TCase {
        const char *Number;
        const char *OutsideLine;
        const char *Dialable; // null: not translated
    };
    // A "(0)" yields one leading zero, not two. The refused rows cover a blank after the plus, an
    // unclosed bracket, letters, nothing after the area code and a missing plus.
    const TCase cases[] = {
        {"+44 (0)1234-567", "", "01234567"},
        {"+44 (1234) 567890", "", "567890"},
        {"+44 (20) 7946 0000", "", "02079460000"},
        {"+44 20 7946 0000", "", "02079460000"},
        {"+1 (212) 555-0100", "", "0012125550100"},
        {"+4420794600", "", "020794600"},
        {"+15550100", "", "0015550100"},
        {"+44 (20) 7946", "9", "9020 7946"},
        {"+ 44 1", "", nullptr},
        {"+44 (20 7946", "", nullptr},
        {"+44 (x) 1", "", nullptr},
        {"+44 (0)", "", nullptr},
        {"01234", "", nullptr},
        {"+44 12ab", "", nullptr},
    };
    for (const TCase &c : cases) {
        // The rules object is shared by all rows, so the outside line is set anew for each one.
        // With "9" the number 020 7946 becomes 9 020 7946.
        rules.OutsideLine = QString::fromLatin1(c.OutsideLine);
        QString dialable;
        const bool ok = TranslateCanonicalNumber(QString::fromLatin1(c.Number), rules, dialable);
        EXPECT_EQ(ok, c.Dialable != nullptr) << c.Number;
        if (ok && c.Dialable) {
            // Both sides are stripped first, so the spacing and punctuation of the translated
            // number are left open.
            EXPECT_EQ(StripDialString(dialable), StripDialString(QString::fromLatin1(c.Dialable)))
                << c.Number;
        }
    }
    // Without a country code of its own the line cannot tell home from abroad, so even a
    // well-formed number is refused.
    rules.CountryCode.clear();
    QString dialable;
    EXPECT_FALSE(TranslateCanonicalNumber(QStringLiteral("+44 1"), rules, dialable));
}

TEST_F(WindowHelpersTest, TranslateDialString) {
    // Without dialling rules the "+" number is only stripped.
    EXPECT_EQ(TranslateDialString(QStringLiteral("+44 (0)1234-567")), QStringLiteral("+4401234567"));
    EXPECT_EQ(TranslateDialString(QStringLiteral("01234 567-89")), QStringLiteral("0123456789"));
    // The calls above ran before this file existed, yet the next ones must follow it, so the
    // missing rules may not be remembered from the first call.
    WriteBytes(DiallingRulesFile(), "[Dialling Rules]\nCountry Code=44\nArea Code=1234\nOutside Line=9\n"
                                    "National Prefix=0\nInternational Prefix=00\n");
    EXPECT_EQ(TranslateDialString(QStringLiteral("+44 (0)1234-567")), QStringLiteral("901234567"));
    EXPECT_EQ(TranslateDialString(QStringLiteral("+1 (212) 555-0100")), QStringLiteral("90012125550100"));
    // Numbers without "+" never meet the rules.
    EXPECT_EQ(TranslateDialString(QStringLiteral("01234 567-89")), QStringLiteral("0123456789"));
    // A number the rules cannot read stays as given.
    EXPECT_EQ(TranslateDialString(QStringLiteral("+44 (20")), QStringLiteral("+4420"));
}

TEST_F(WindowHelpersTest, VersionTexts) {
    // The numbers of the dotted version, the fourth as the build.
    EXPECT_EQ(FormatDisplayVersion(11, 1, 3000, 4), QStringLiteral("11.1.3000 Build 4"));
    EXPECT_EQ(FormatDottedVersion(11, 1, 3000, 4), QStringLiteral("11.1.3000.4"));
    EXPECT_EQ(FormatDisplayVersion(11, 0, 1000, 1), QStringLiteral("11.0.1000 Build 1"));
    EXPECT_EQ(FormatDisplayVersion(11, 0, 1234, 56), QStringLiteral("11.0.1234 Build 56"));
    EXPECT_EQ(FormatDisplayVersion(0, 0, 0, 0), QStringLiteral("0.0.0 Build 0"));
    // The expected text is put together from the version macros, so it follows a version change by
    // itself. The "+ 0" keeps the last argument a valid number even if the build macro is defined
    // as empty.
    const QString compiled = QStringLiteral("%1.%2.%3.%4")
                                 .arg(PULTRA_VERSION_MAJOR)
                                 .arg(PULTRA_VERSION_MINOR)
                                 .arg(PULTRA_VERSION_PATCH)
                                 .arg(PULTRA_VERSION_BUILD + 0);
    EXPECT_EQ(GetDottedVersion(), compiled);
    EXPECT_TRUE(GetDisplayVersion().contains(QStringLiteral(" Build ")));
}

// Only the part after the last dot of the file name is replaced, so "a.b.c" keeps "a.b". A dot in
// a folder name, as in "/p.d/Day", does not count, and an empty name gives just the extension.
TEST_F(WindowHelpersTest, ChangeFileExt) {
    const std::pair<const char *, const char *> cases[] = {
        {"/p/Day.ini", "/p/Day.pfs"}, {"/p/Day", "/p/Day.pfs"}, {"/p.d/Day", "/p.d/Day.pfs"},
        {"/p/a.b.c", "/p/a.b.pfs"},   {"Day.pfs", "Day.pfs"},   {"", ".pfs"},
    };
    for (const auto &[from, to] : cases)
        EXPECT_EQ(ChangeFileExt(QString::fromLatin1(from), QStringLiteral(".pfs")), QString::fromLatin1(to))
            << from;
}

TEST_F(WindowHelpersTest, UserDataPath) {
    THelperTraceRecorder recorder;
    // Backslashes come back as slashes and the trailing one is kept. The empty argument below adds
    // no slash at all.
    EXPECT_EQ(GetUserDataPath(QStringLiteral("\\Profiles\\")),
              DocumentsDir() + QStringLiteral("/Ovarn/Korvo/Pultra/Profiles/"));
    EXPECT_EQ(GetUserDataPath(QString()), DocumentsDir() + QStringLiteral("/Ovarn/Korvo/Pultra"));
    {
        const TEnvironmentVariable noDocuments("PULTRA_DOCUMENTS_DIR", QString());
        // With no documents folder the program folder is next, and here the path goes straight to
        // "/Logs" without the subfolders used in the other two places.
        EXPECT_EQ(GetUserDataPath(QStringLiteral("\\Logs")), ProgramDir() + QStringLiteral("/Logs"));
        // A program folder that cannot be written gives way to the user's own data folder.
        const TEnvironmentVariable installed("PULTRA_PROGRAM_DIR", Path(QStringLiteral("no-such-folder")));
        EXPECT_EQ(GetUserDataPath(QStringLiteral("\\Logs")),
                  QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                      QStringLiteral("/Ovarn/Korvo/Pultra/Logs"));
    }
    const std::vector<std::string> traces = recorder.Lines();
    ASSERT_EQ(traces.size(), 4u);
    EXPECT_EQ(traces[0], "Returning Pultra path as 1 " +
                             (DocumentsDir() + QStringLiteral("/Ovarn/Korvo/Pultra")).toStdString());
    EXPECT_EQ(traces[2].rfind("Returning Pultra path as 2 ", 0), 0u);
    EXPECT_FALSE(QFileInfo::exists(DocumentsDir() + QStringLiteral("/Ovarn"))); // not created here
}

// Pairs of text and pattern split by "|" become one Qt filter string. A pattern already present in
// the text is not added twice, and "*.*" turns into "*", which also matches names without a dot.
TEST_F(WindowHelpersTest, OpenFileFilter) {
    EXPECT_EQ(OpenFileFilter(QStringLiteral(
                  "Text files (*.txt)|*.txt|Rich Text Format (*.rtf)|*.rtf|All files (*.*)|*.*")),
              QStringLiteral("Text files (*.txt);;Rich Text Format (*.rtf);;All files (*)"));
    // This text has no pattern of its own, so it is appended in brackets, with spaces in place of
    // the semicolons.
    EXPECT_EQ(OpenFileFilter(QStringLiteral("Pictures|*.png;*.jpg")),
              QStringLiteral("Pictures (*.png *.jpg)"));
}

TEST_F(WindowHelpersTest, BrowseDialogs) {
    std::vector<TOpenFileRequest> requests;
    bool pick = false;
    QString picked;
    // The hook answers in place of a real dialog. It stores each request and replies with the
    // current values of pick and picked, so both are set before the call they are meant for.
    SetOpenFileHook([&](const TOpenFileRequest &request, QString &chosen) {
        requests.push_back(request);
        chosen = picked;
        return pick;
    });
    // Cancelled: the current path comes back.
    EXPECT_EQ(BrowseForScriptFile(nullptr, QStringLiteral("/old/script.txt")),
              QStringLiteral("/old/script.txt"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Title, QStringLiteral("Browse for Script File"));
    EXPECT_EQ(requests[0].DefaultExtension, QStringLiteral("txt"));
    EXPECT_EQ(requests[0].Folder, QString()); // no Scripts folder yet
    EXPECT_TRUE(requests[0].Filter.startsWith(QStringLiteral("Text files (*.txt);;")));

    // The folder has to exist before the call: a missing one is passed on as an empty start
    // folder, as the script dialog above shows.
    const QString sounds = GetUserDataPath(QStringLiteral("/Sounds"));
    QDir().mkpath(sounds);
    pick = true;
    picked = sounds + QStringLiteral("/ding.wav");
    EXPECT_EQ(BrowseForMediaFile(nullptr, QString()), picked);
    EXPECT_EQ(requests[1].Folder, sounds);
    EXPECT_EQ(requests[1].Title, QStringLiteral("Browse for Media File"));
    EXPECT_EQ(requests[1].Filter, QStringLiteral("Audio files (*.wav);;All files (*)"));

    // An existing current file: the dialog starts at it.
    const QString skin = ProgramDir() + QStringLiteral("/Skins/blue.ini");
    // The file is written first because only an existing one is split into start folder and
    // preselected name.
    WriteBytes(skin, "x");
    picked = skin;
    EXPECT_EQ(BrowseForSkinFile(nullptr, skin), skin);
    EXPECT_EQ(requests[2].Folder, ProgramDir() + QStringLiteral("/Skins"));
    EXPECT_EQ(requests[2].FileName, QStringLiteral("blue.ini"));
    EXPECT_EQ(requests[2].DefaultExtension, QStringLiteral("ini"));
    // The hook refers to local variables of this test, so it must be gone before they are.
    SetOpenFileHook(nullptr);
}

} // namespace
