/*
 * Checks a help component twice over: first against a viewer that only records what it is asked,
 * then against the desktop viewer with file URLs caught before a program can start. A component
 * takes the current viewer when it is made and sends its commands there, so the viewer has to be
 * set before the component is created. The tests change state shared by the whole process: the
 * current viewer, the missing-file notice, the URL handler and an environment variable. All of it
 * is put back afterwards, because later tests start from the defaults.
 */
#include "engine/HHComp.h"

#include "platform/HelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString; inside the unnamed namespace it would not be found. Without it a failed comparison
// would not show the string as plain text.
static void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Notes the arguments of Run and answers with Result, which a test sets beforehand. Calls keeps
// growing until a test clears it, so a test that counts requests clears it first.
class RecordingViewer : public THelpViewer {
public:
    struct Call {
        QWidget *Window;
        QString File;
        unsigned Command;
        std::uintptr_t Data;
    };
    std::intptr_t Run(QWidget *window, const QString &file, unsigned command, std::uintptr_t data) override {
        Calls.push_back({window, file, command, data});
        return Result;
    }
    std::vector<Call> Calls;
    // Not zero by default, so a 0 from the component shows that this viewer was not the one that
    // answered.
    std::intptr_t Result = 1;
};

class HHCompTest : public ::testing::Test {
protected:
    void SetUp() override { THelpViewer::SetCurrent(&m_Viewer); }
    // Runs before the members are destroyed, so the global pointer never refers to a dead
    // m_Viewer. Components still owned by the form keep using m_Viewer until the form frees them.
    void TearDown() override { THelpViewer::SetCurrent(THelpViewer::Desktop()); }

    // Declared first, so that it outlives the components, which close their topics when freed.
    RecordingViewer m_Viewer;
    TComponent m_Form{nullptr, QStringLiteral("HelpForm")};
};

TEST_F(HHCompTest, StartsWithoutHelpFileOrCommand) {
    auto *help = new THHComp(&m_Form, QStringLiteral("HHComp"));
    EXPECT_EQ(help->HelpFile(), std::string());
    EXPECT_EQ(help->getHelpIndex(), 0u);
    EXPECT_EQ(help->Owner(), &m_Form);
    // The lookup ignores case: the component was named "HHComp".
    EXPECT_EQ(m_Form.FindComponent(QStringLiteral("hhcomp")), help);
}

TEST_F(HHCompTest, CommandsGoToTheViewerWithTheHelpFile) {
    struct Case {
        const char *Name;
        // A pointer to member lets one loop run the same checks on both commands.
        std::intptr_t (THHComp::*Command)();
        unsigned Number;
    };
    const Case cases[] = {{"contents", &THHComp::ShowContents, 1}, {"index", &THHComp::ShowIndex, 2}};
    auto *help = new THHComp(&m_Form);
    help->SetHelpFile("/opt/pultra/Langs/deu/Help/Pultra_deu.chm");
    // Neither 0 nor the default 1, so getting 7 back shows that the viewer's own result is passed
    // through.
    m_Viewer.Result = 7;
    for (const Case &c : cases) {
        m_Viewer.Calls.clear();
        EXPECT_EQ((help->*c.Command)(), 7) << c.Name;
        ASSERT_EQ(m_Viewer.Calls.size(), 1u) << c.Name;
        EXPECT_EQ(m_Viewer.Calls[0].Window, nullptr);
        EXPECT_EQ(m_Viewer.Calls[0].File, QStringLiteral("/opt/pultra/Langs/deu/Help/Pultra_deu.chm"));
        EXPECT_EQ(m_Viewer.Calls[0].Command, c.Number);
        EXPECT_EQ(m_Viewer.Calls[0].Data, 0u);
        EXPECT_EQ(help->getHelpIndex(), c.Number);
    }

    m_Viewer.Calls.clear();
    EXPECT_EQ(help->HelpContext(1234), 7);
    ASSERT_EQ(m_Viewer.Calls.size(), 1u);
    EXPECT_EQ(m_Viewer.Calls[0].Command, 15u);
    EXPECT_EQ(m_Viewer.Calls[0].Data, 1234u);
    // The help index is the number of the last command, not the topic: after HelpContext(1234) it
    // is 15, and 1234 travels only as the data.
    EXPECT_EQ(help->getHelpIndex(), 15u);

    QWidget window;
    m_Viewer.Calls.clear();
    m_Viewer.Result = 0;
    // HHelp passes on the window and file it is given. The file set on the component above is not
    // used here, and a result of 0 comes back unchanged as well.
    EXPECT_EQ(help->HHelp(&window, "Pultra_enu.chm", 2, 5), 0);
    ASSERT_EQ(m_Viewer.Calls.size(), 1u);
    EXPECT_EQ(m_Viewer.Calls[0].Window, &window);
    EXPECT_EQ(m_Viewer.Calls[0].File, QStringLiteral("Pultra_enu.chm"));
    EXPECT_EQ(m_Viewer.Calls[0].Data, 5u);
}

TEST_F(HHCompTest, HelpContextWithoutHelpFileStillAsksTheViewer) {
    auto *help = new THHComp(&m_Form);
    help->HelpContext(1000);
    ASSERT_EQ(m_Viewer.Calls.size(), 1u);
    // An unset help file reaches the viewer as an empty name; the component does not hold the
    // request back.
    EXPECT_EQ(m_Viewer.Calls[0].File, QString());
    EXPECT_EQ(m_Viewer.Calls[0].Command, 15u);
    EXPECT_EQ(m_Viewer.Calls[0].Data, 1000u);
}

// The last command decides whether freeing sends a close request. HelpContext(7) alone leads to
// command 18 with the component's file, but HelpContext(7) followed by ShowContents() sends
// nothing.
TEST_F(HHCompTest, FreeingClosesTheHelpWindowsOnlyAfterATopic) {
    struct Case {
        const char *Name;
        void (*Use)(THHComp &);
        bool Closes;
    };
    const Case cases[] = {
        {"topic", [](THHComp &h) { h.HelpContext(7); }, true},
        {"contents after topic", [](THHComp &h) { h.HelpContext(7), h.ShowContents(); }, false},
        {"index", [](THHComp &h) { h.ShowIndex(); }, false},
        {"unused", [](THHComp &) {}, false},
    };
    for (const Case &c : cases) {
        auto *help = new THHComp(&m_Form);
        help->SetHelpFile("/p/Langs/enu/Help/Pultra_enu.chm");
        c.Use(*help);
        // Drops the requests made by Use, so that what is counted below comes from the destructor
        // alone.
        m_Viewer.Calls.clear();
        delete help;
        if (c.Closes) {
            ASSERT_EQ(m_Viewer.Calls.size(), 1u) << c.Name;
            EXPECT_EQ(m_Viewer.Calls[0].Command, 18u);
            EXPECT_EQ(m_Viewer.Calls[0].File, QStringLiteral("/p/Langs/enu/Help/Pultra_enu.chm"));
        } else {
            EXPECT_TRUE(m_Viewer.Calls.empty()) << c.Name;
        }
    }
    // Deleting a component also takes it off its owner's list; otherwise the form would be left
    // with pointers to freed components.
    EXPECT_EQ(m_Form.ComponentCount(), 0);
}

TEST_F(HHCompTest, WithoutViewerEveryCommandGivesZero) {
    THelpViewer::SetCurrent(nullptr);
    auto *help = new THHComp(&m_Form);
    THelpViewer::SetCurrent(&m_Viewer); // the component keeps what it found when it was made
    help->SetHelpFile("/p/Langs/enu/Help/Pultra_enu.chm");
    EXPECT_EQ(help->HelpContext(1000), 0);
    EXPECT_EQ(help->ShowContents(), 0);
    EXPECT_EQ(help->ShowIndex(), 0);
    EXPECT_EQ(help->HHelp(nullptr, "x", 15, 0), 0);
    // Commands that reach no viewer leave the index at 0, so it does not record mere attempts.
    EXPECT_EQ(help->getHelpIndex(), 0u);
    delete help;
    // Checked after the delete, so it covers the destructor too: no close request goes out, even
    // to the viewer that is current by now.
    EXPECT_TRUE(m_Viewer.Calls.empty());
}

// Takes the desktop's file URLs in place of the desktop, so that no viewer starts. A URL handler
// needs a slot that takes a QUrl; the text browser's setSource is one, and leads to doSetSource.
class UrlCatcher : public QTextBrowser {
public:
    std::vector<QUrl> Urls;

protected:
    // Does not call the base class, so the browser never tries to load the file.
    void doSetSource(const QUrl &url, QTextDocument::ResourceType) override { Urls.push_back(url); }
};

// Builds a small program folder with one genuine help file under Langs, a file of the same name in
// a second folder outside, and a link under Langs that leads to the outside one. The program
// folder is announced through PULTRA_PROGRAM_DIR.
class DesktopHelpViewer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Program.isValid());
        ASSERT_TRUE(m_Outside.isValid());
        // The optional tells a variable that was unset from one set to an empty value, so TearDown
        // can restore either state exactly.
        if (qEnvironmentVariableIsSet("PULTRA_PROGRAM_DIR"))
            m_OldProgram = qgetenv("PULTRA_PROGRAM_DIR");
        qputenv("PULTRA_PROGRAM_DIR", m_Program.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_Program.filePath(QStringLiteral("Langs/enu/Help"))));
        m_Help = Touch(m_Program.filePath(QStringLiteral("Langs/enu/Help/Pultra_enu.chm")));
        m_Stray = Touch(m_Outside.filePath(QStringLiteral("Pultra_enu.chm")));
        Touch(m_Program.filePath(QStringLiteral("Pultra.chm")));
        // The link's own path lies under Langs but its target does not, so a check on the path
        // text alone would let it through.
        ASSERT_TRUE(QFile::link(m_Stray, m_Program.filePath(QStringLiteral("Langs/enu/Help/Link.chm"))));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_Catcher, "setSource");
    }
    void TearDown() override {
        // The handler is registered for the whole process and must go before m_Catcher is
        // destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        if (m_OldProgram)
            qputenv("PULTRA_PROGRAM_DIR", *m_OldProgram);
        else
            qunsetenv("PULTRA_PROGRAM_DIR");
    }
    // Creates the file and returns its path with links resolved, so comparisons also hold when the
    // temporary folder is itself reached through a link.
    static QString Touch(const QString &path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ITSF");
        return QFileInfo(path).canonicalFilePath();
    }

    QTemporaryDir m_Program;
    QTemporaryDir m_Outside;
    std::optional<QByteArray> m_OldProgram;
    QString m_Help;
    QString m_Stray;
    UrlCatcher m_Catcher;
};

// A file that is not there is reported to the program's notice; one that is there but outside the
// language folders is refused without a word.
TEST_F(DesktopHelpViewer, OpensOnlyFilesInTheLanguageFoldersAndReportsMissingOnes) {
    const QString langs = m_Program.filePath(QStringLiteral("Langs"));
    QStringList missing;
    // The notice is global and captures missing by reference, so it has to be cleared before this
    // test returns. The checks in between are EXPECTs, which do not leave the function early.
    THelpViewer::SetMissingFileNotice([&](QWidget *, const QString &file) { missing << file; });
    // Allowed and Missing are both false for a file that exists but is refused.
    // "/enu/Help/../../Pultra.chm" resolves to Langs/Pultra.chm, which does not exist, so it
    // counts as missing. A folder and an empty name are reported as missing too.
    const struct {
        QString File;
        bool Allowed;
        bool Missing;
    } cases[] = {
        {langs + QStringLiteral("/enu/Help/Pultra_enu.chm"), true, false},
        {langs + QStringLiteral("/enu/Help/../Help/Pultra_enu.chm"), true, false},
        {langs + QStringLiteral("/enu/Help/../../Pultra.chm"), false, true},
        {langs + QStringLiteral("/enu/Help/Link.chm"), false, false},
        {langs + QStringLiteral("/enu/Help"), false, true},
        {langs + QStringLiteral("/enu/Help/Missing.chm"), false, true},
        {m_Stray, false, false},
        {QStringLiteral("Langs/enu/Help/Pultra_enu.chm"), false, true},
        {QString(), false, true},
    };
    for (const auto &c : cases) {
        // An allowed file comes back as its resolved path, so the spelling with "/../Help/" also
        // yields m_Help; anything else gives an empty string.
        EXPECT_EQ(THelpViewer::AllowedHelpFile(c.File), c.Allowed ? m_Help : QString())
            << c.File.toStdString();
        m_Catcher.Urls.clear();
        missing.clear();
        EXPECT_EQ(THelpViewer::Desktop()->Run(nullptr, c.File, THelpViewer::HelpContext, 1000),
                  c.Allowed ? 1 : 0)
            << c.File.toStdString();
        EXPECT_EQ(m_Catcher.Urls.size(), c.Allowed ? 1u : 0u) << c.File.toStdString();
        EXPECT_EQ(missing, c.Missing ? QStringList{c.File} : QStringList()) << c.File.toStdString();
    }
    // Closing the help windows is no request for a file.
    missing.clear();
    THelpViewer::Desktop()->Run(nullptr, langs + QStringLiteral("/enu/Help/Missing.chm"),
                                THelpViewer::CloseAll, 0);
    EXPECT_TRUE(missing.isEmpty());
    THelpViewer::SetMissingFileNotice(nullptr);
}

TEST_F(DesktopHelpViewer, OpensTheFileAsALocalFileForEachCommand) {
    // Commands 18 and 3 give 0 and open nothing although the file itself is allowed.
    const std::pair<unsigned, bool> cases[] = {{1, true}, {2, true}, {15, true}, {18, false}, {3, false}};
    for (const auto &[command, opens] : cases) {
        m_Catcher.Urls.clear();
        EXPECT_EQ(THelpViewer::Desktop()->Run(nullptr, m_Help, command, 0), opens ? 1 : 0) << command;
        ASSERT_EQ(m_Catcher.Urls.size(), opens ? 1u : 0u) << command;
        if (opens) {
            EXPECT_TRUE(m_Catcher.Urls[0].isLocalFile());
            EXPECT_EQ(m_Catcher.Urls[0].toLocalFile(), m_Help);
        }
    }
}

TEST_F(DesktopHelpViewer, HelpComponentUsesTheDesktopViewerByDefault) {
    // This fixture sets no viewer itself, so the test relies on the desktop viewer being current,
    // as HHCompTest leaves it.
    ASSERT_EQ(THelpViewer::Current(), THelpViewer::Desktop());
    TComponent form(nullptr, QStringLiteral("Form"));
    auto *help = new THHComp(&form);
    help->SetHelpFile(m_Help.toStdString());
    EXPECT_EQ(help->ShowContents(), 1);
    help->SetHelpFile(m_Stray.toStdString());
    EXPECT_EQ(help->HelpContext(1000), 0);
    // The list is not cleared between the two commands, so one URL means that the refused stray
    // file added none.
    ASSERT_EQ(m_Catcher.Urls.size(), 1u);
    EXPECT_EQ(m_Catcher.Urls[0], QUrl::fromLocalFile(m_Help));
}

} // namespace
