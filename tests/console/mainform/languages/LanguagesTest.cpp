/*
 * Covers how the console picks its interface language at start, builds the language menu, refuses
 * languages that do not fit the system, and relabels a running window on a switch. The plain rule
 * tests call functions directly. The fixture tests first write language folders and registry
 * values into a sandbox and then either call the start's functions or make the window, whose
 * construction reads them. Results are read from the menu items and from the globals g_LocaleExt,
 * g_LanguageFile and g_HelpFile, which a switch rewrites. Two environment variables override the
 * machine's locale and code page, so they have to be set before the code under test asks for them.
 */
#include "console/Localeutil.h"
#include "console/calls/Queuemode.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/mainform/languages/LanguageRules.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/PropertyListModel.h"
#include "console/settings/Templatesettings.h"
#include "platform/Registry.h"
#include "platform/SegmentedProgressBar.h"
#include "platform/SystemLocale.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/MainWindowSandbox.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;

// Key under the current user whose "Language" value holds the stored code; the start reads it and
// saving the profile writes it.
const QString ProgramKey = Q("Software\\Ovarn\\Korvo\\Pultra");

// Builds the [Language] section of a language file. With 0 for both numbers the file is accepted
// in these tests on the US English and the Korean system alike; a test passes another number to
// get a refusal. The text ends in a newline, so further sections can be appended directly.
QByteArray LanguageSection(const char *name, int codePage = 0, int lcid = 0) {
    return QByteArray("[Language]\nLanguage=") + name +
           "\nCharacter Set=1\nMultibyte Code Page=" + QByteArray::number(codePage) +
           "\nLocale ID=" + QByteArray::number(lcid) + "\n";
}

// A null value deletes the entry instead of writing an empty one, so a case without a stored value
// does not inherit that of the case before. The function returns void because ASSERT_TRUE needs
// it, and a failure there leaves only this helper, not the calling test.
void WriteRegistry(const QString &key, const QString &name, const QString &value) {
    TRegistry registry(TRegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.OpenKey(key, true));
    if (value.isNull())
        registry.DeleteValue(name);
    else
        registry.WriteString(name, value);
}

// A key that cannot be opened gives a null string, which Qt compares equal to an empty one, so the
// caller's comparison with a code fails instead of the read.
QString ReadStoredLanguage() {
    TRegistry registry(TRegistryRoot::CurrentUser);
    return registry.OpenKeyReadOnly(ProgramKey) ? registry.ReadString(Q("Language")) : QString();
}

// A window made in a sandbox whose program folder holds the language folders the test writes; its
// start-up (splash, login) does not run.
class LanguagesTest : public ::testing::Test {
protected:
    // A US English system unless the test says otherwise, whatever the machine's own locale.
    LanguagesTest() {
        // With no code page override the ANSI code page follows from the locale ID: 1252 for 1033.
        SetLocale(1033);
        m_CodePage.Unset();
    }
    // The window goes first, while the sandbox folders and the environment overrides it may still
    // use are in place.
    ~LanguagesTest() override { form.reset(); }

    void SetLocale(int lcid) { m_Lcid.Set(QByteArray::number(lcid)); }
    void SetCodePage(int codePage) { m_CodePage.Set(QByteArray::number(codePage)); }
    // Gives back the path of the written file, for comparison with g_LanguageFile.
    QString Write(const char *code, const QByteArray &contents) {
        return sandbox.WriteLanguageFile(Q(code), contents);
    }
    // Call it after the language folders, the registry values and the locale are set: the language
    // is chosen and the menu is built while the form is constructed. The arguments are in place
    // before that, and the trace they ask for is read by the menu test.
    void MakeWindow() {
        StartUpSeams().Arguments = std::make_unique<QStringList>(QStringList{Q("-trace")});
        form = std::make_unique<TPultraForm>();
    }
    TLanguageController &Languages() { return form->Languages(); }
    // Looks an item up by its menu text, which comes from the program's own table and not from the
    // file's Language entry: a file naming itself "kor" still appears as "한국어". Callers use the
    // result without a null check, so the name must match exactly.
    QAction *Item(const char *displayName) {
        for (QAction *item : Languages().LanguageItems())
            if (item->text() == Q(displayName))
                return item;
        return nullptr;
    }
    // Text of the first checked item in menu order, or an empty string when none is checked.
    QString Checked() {
        for (QAction *item : Languages().LanguageItems())
            if (item->isChecked())
                return item->text();
        return {};
    }

    // Members are destroyed in reverse order, so the two guards outlive both the sandbox and the
    // window.
    EnvGuard m_Lcid{"PULTRA_SYSTEM_LCID"};
    EnvGuard m_CodePage{"PULTRA_ANSI_CODEPAGE"};
    MainWindowSandbox sandbox;
    std::unique_ptr<TPultraForm> form;
};

} // namespace

// A locale is mapped to a Windows locale ID and that ID to a code page. Locales outside the table
// fall back to 1033, as English in Australia, Portuguese in Portugal and Chinese in Taiwan do
// here, while German in Austria takes the ID of German, 1031.
TEST(SystemLocale, TheTableAndItsOverrides) {
    EnvGuard lcid("PULTRA_SYSTEM_LCID");
    EnvGuard codePage("PULTRA_ANSI_CODEPAGE");
    struct Case {
        QLocale Locale;
        int LocaleID;
        int CodePage;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 1033, 1252},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 2057, 1252},
        {QLocale(QLocale::English, QLocale::Australia), 1033, 1252},
        {QLocale(QLocale::German, QLocale::Austria), 1031, 1252},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), 1046, 1252},
        {QLocale(QLocale::Portuguese, QLocale::Portugal), 1033, 1252},
        {QLocale(QLocale::Russian, QLocale::Russia), 1049, 1251},
        {QLocale(QLocale::Chinese, QLocale::China), 2052, 936},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), 1033, 1252},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), 1042, 949},
        {QLocale(QLocale::Japanese, QLocale::Japan), 1041, 932},
        {QLocale::c(), 1033, 1252},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LocaleIDOf(c.Locale), c.LocaleID) << c.Locale.name().toStdString();
        // Chains both steps: Chinese in China gives 2052, and 2052 gives 936.
        EXPECT_EQ(CodePageOfLocaleID(LocaleIDOf(c.Locale)), c.CodePage) << c.Locale.name().toStdString();
    }
    // Only the locale ID is overridden at this point, so the code page 949 is derived from it.
    lcid.Set("1042");
    EXPECT_EQ(SystemDefaultLCID(), 1042);
    EXPECT_EQ(SystemAnsiCodePage(), 949);
    EXPECT_EQ(SystemDefaultLocale().language(), QLocale::Korean);
    // The locale ID is still 1042, which alone would give 949; the explicit code page wins.
    codePage.Set("1252");
    EXPECT_EQ(SystemAnsiCodePage(), 1252);
    // An ID that the table does not know gives the C locale, not the machine's own.
    lcid.Set("9999");
    EXPECT_EQ(SystemDefaultLocale(), QLocale::c());
}

// The argument of LanguageMenuRows is the registry's Nation value. For "122" the English(US) and
// Japanese rows keep their positions, 4 and 16, but point to folders with the prefix "jp_".
TEST(LanguageRules, TheMenuRowsAndTheRestrictedLocales) {
    const std::vector<TLanguageRow> rows = LanguageMenuRows(QString());
    // Fatal, because the fixed indexes below would otherwise read past the end.
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0].DisplayName, Q("简体中文"));
    EXPECT_EQ(rows[4].Folder, Q("enu"));
    EXPECT_EQ(rows[14].DisplayName, Q("Español (Alf. Internacional)"));
    EXPECT_EQ(rows[16].Folder, Q("jpn"));
    const std::vector<TLanguageRow> japan = LanguageMenuRows(Q("122"));
    EXPECT_EQ(japan[4].Folder, Q("jp_enu"));
    EXPECT_EQ(japan[16].Folder, Q("jp_jpn"));

    // Locale 1033 allows German, while 1042, 1049 and 2052 are restricted: 1042 takes its own
    // "kor" and both English codes but neither "de" nor "rus". "ENU" shows that the case of the
    // code does not matter.
    struct Case {
        int Lcid;
        const char *Code;
        bool Allowed;
    } cases[] = {
        {1033, "de", true},  {1042, "kor", true}, {1042, "ENU", true},
        {1042, "eng", true}, {1042, "de", false}, {1042, "rus", false},
        {1049, "rus", true}, {2052, "chs", true}, {2052, "kor", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsLanguageAllowedOnLocale(c.Lcid, Q(c.Code)), c.Allowed) << c.Lcid << " " << c.Code;
        // The last argument overrides the locale rule: with true even "de" on 1042 is shown, with
        // false the item is shown exactly when the language is allowed.
        EXPECT_TRUE(IsLanguageItemShown(c.Lcid, Q(c.Code), true));
        EXPECT_EQ(IsLanguageItemShown(c.Lcid, Q(c.Code), false), c.Allowed);
    }
    // The short code drops the "jp_" prefix, so "jp_enu" counts as "enu"; a code without it, such
    // as "nl", stays as it is.
    EXPECT_EQ(LanguageShortCodeOfFile(Q("/p/Langs/jp_enu/Data/Pultra.ini")), Q("enu"));
    EXPECT_EQ(LanguageShortCodeOfFile(Q("/p/Langs/nl/Data/Pultra.ini")), Q("nl"));
    // The code is the folder two levels above the file, whatever the program's own path holds.
    EXPECT_EQ(LanguageCodeOfFile(Q("/opt/Langs/Pultra/Langs/eng/Data/Pultra.ini")), Q("eng"));
}

// Calls ReadLanguageCode without making a window. A stored code wins even without a folder of its
// own ("de" with only "enu" present), but one holding a path ("../de") is dropped for "enu". With
// nothing stored, 1046 gives "PTB", while 1031 gives "enu" although a "de" folder exists. Nation
// "122" adds the Japanese prefix. The comparison is case-sensitive, so the table also fixes the
// spelling: "ENU" becomes "JP_ENU", but no stored value gives "jp_enu".
TEST_F(LanguagesTest, TheStartChoosesTheLanguageCode) {
    struct Case {
        const char *Stored; // null: no value
        const char *Nation;
        int Lcid;
        std::vector<const char *> Folders;
        const char *Code;
    } cases[] = {
        {nullptr, nullptr, 1031, {"enu", "de"}, "enu"}, {nullptr, nullptr, 1046, {"enu", "ptb"}, "PTB"},
        {"jpn", "122", 1033, {"enu"}, "JP_JPN"},        {"ENU", "122", 1033, {"enu"}, "JP_ENU"},
        {nullptr, "122", 1031, {"enu"}, "jp_enu"},      {"de", nullptr, 1033, {"enu"}, "de"},
        {"../de", nullptr, 1031, {"enu", "de"}, "enu"},
    };
    for (const Case &c : cases) {
        // The sandbox lives through all cases, so the folders of the previous case have to go
        // before this one writes its own.
        QDir(sandbox.Path(Q("program/Langs"))).removeRecursively();
        for (const char *folder : c.Folders)
            Write(folder, LanguageSection(folder));
        WriteRegistry(ProgramKey, Q("Language"), c.Stored ? Q(c.Stored) : QString());
        WriteRegistry(Q("Control Panel\\International\\Geo"), Q("Nation"),
                      c.Nation ? Q(c.Nation) : QString());
        SetLocale(c.Lcid);
        EXPECT_EQ(ReadLanguageCode(), Q(c.Code)) << (c.Stored ? c.Stored : "(none)") << " " << c.Lcid;
    }
}

// UpdateHelpFilePath reads g_LocaleExt and sets g_HelpFile, so no window is needed. "pt" and "es"
// are led to the folders "ptb" and "esn"; "de" and "sv", which have no help file here, end at the
// "enu" one.
TEST_F(LanguagesTest, TheHelpFileFollowsTheCode) {
    const QString langs = sandbox.Path(Q("program/Langs/"));
    // Used both to write the files and to state the expected path; "fr" gives
    // Langs/fr/Help/Pultra_fr.chm.
    const auto help = [&](const char *code) {
        return langs + Q(code) + Q("/Help/Pultra_") + Q(code) + Q(".chm");
    };
    for (const char *code : {"enu", "ptb", "esn", "fr"})
        WriteFileBytes(help(code), "help");
    struct Case {
        const char *Code;
        const char *Help;
    } cases[] = {{"pt", "ptb"}, {"ptb", "enu"}, {"es", "esn"}, {"fr", "fr"}, {"de", "enu"}, {"sv", "enu"}};
    for (const Case &c : cases) {
        g_LocaleExt = Q(c.Code);
        UpdateHelpFilePath();
        EXPECT_EQ(g_HelpFile, help(c.Help)) << c.Code;
    }
}

TEST_F(LanguagesTest, TheMenuHoldsTheSeventeenLanguagesOnceEvenWithFilesDirectlyInLangs) {
    Write("enu", LanguageSection("English(US)"));
    Write("eng", LanguageSection("English(UK)"));
    WriteFileBytes(sandbox.Path(Q("program/Langs/one.ini")), LanguageSection("One"));
    WriteFileBytes(sandbox.Path(Q("program/Langs/two.ini")), LanguageSection("Two"));
    MakeWindow();
    const std::vector<QAction *> &items = Languages().LanguageItems();
    // The controller's list and the menu's own actions are counted separately, so an item added
    // twice to either one shows up. The two loose .ini files must add no rows.
    ASSERT_EQ(items.size(), 17u);
    EXPECT_EQ(form->ViewLanguage->actions().size(), 17);
    EXPECT_EQ(Checked(), Q("English(US)"));
    EXPECT_EQ(g_LocaleExt, Q("enu"));
    EXPECT_TRUE(Item("English(UK)")->isEnabled());
    // A language without a folder keeps its row and is only disabled, which is why the count stays
    // at seventeen.
    EXPECT_FALSE(Item("Deutsch")->isEnabled()) << "no folder";
    EXPECT_TRUE(sandbox.TraceText().contains(Q("Setting g_LocaleExt = enu")));
}

// The stored code is the plain "jpn"; together with Nation "122" it becomes "jp_jpn" at the start.
TEST_F(LanguagesTest, JapanPointsTheEnglishAndJapaneseItemsIntoItsOwnFolders) {
    Write("jp_enu", LanguageSection("English(US)"));
    Write("jp_jpn", LanguageSection("日本語"));
    WriteRegistry(ProgramKey, Q("Language"), Q("jpn"));
    WriteRegistry(Q("Control Panel\\International\\Geo"), Q("Nation"), Q("122"));
    MakeWindow();
    EXPECT_EQ(g_LocaleExt, Q("jp_jpn"));
    EXPECT_EQ(Checked(), Q("日本語"));
    // Each item carries the full path of its language file as its data; only the end is compared
    // because the sandbox's own path comes before it.
    EXPECT_TRUE(Item("English(US)")->data().toString().endsWith(Q("/Langs/jp_enu/Data/Pultra.ini")));
    EXPECT_TRUE(Item("日本語")->data().toString().endsWith(Q("/Langs/jp_jpn/Data/Pultra.ini")));
}

TEST_F(LanguagesTest, AKoreanLocaleShowsOnlyEnglishKoreanAndTheCheckedItem) {
    SetLocale(1042);
    for (const char *code : {"enu", "eng", "kor", "de"})
        Write(code, LanguageSection(code));
    MakeWindow();
    // The German file exists, so it is the locale 1042 that makes SetLanguage return false.
    EXPECT_FALSE(Languages().SetLanguage(GetLanguageFilePathFor(Q("de")), true)) << "not on this locale";
    ASSERT_TRUE(Languages().SetLanguage(GetLanguageFilePathFor(Q("kor")), true));
    QStringList shown;
    for (QAction *item : Languages().LanguageItems())
        if (item->isVisible())
            shown << item->text();
    EXPECT_EQ(shown, (QStringList{Q("English(UK)"), Q("English(US)"), Q("한국어")}));
    EXPECT_EQ(Checked(), Q("한국어"));
}

// The Danish file asks for code page 1251, while locale 1033 gives 1252. The start therefore
// passes over the stored "dan", and the menu shows its item disabled.
TEST_F(LanguagesTest, ALanguageOfAnotherCodePageIsRefusedAndEnglishSetInstead) {
    Write("enu", LanguageSection("English(US)"));
    Write("eng", LanguageSection("English(UK)"));
    const QString danish = Write("dan", LanguageSection("Dansk", 1251));
    WriteRegistry(ProgramKey, Q("Language"), Q("dan"));
    MakeWindow();
    EXPECT_EQ(g_LocaleExt, Q("enu")) << "the stored language is not usable";
    QAction *dansk = Item("Dansk");
    EXPECT_FALSE(dansk->isEnabled());
    // Moves away from "enu" first, so that the fall back to "enu" below is a visible change.
    ASSERT_TRUE(Languages().SetLanguage(GetLanguageFilePathFor(Q("eng")), true));
    ASSERT_EQ(g_LocaleExt, Q("eng"));
    // The template settings take the file of the new code, not of the one before.
    ASSERT_NE(gp_TemplateSettings, nullptr);
    EXPECT_EQ(gp_TemplateSettings->LanguageFile(), GetLanguageFilePathFor(Q("eng")));
    // Chosen all the same (the code page as the menu was made differs from the one now): "enu".
    Languages().OnChangeLanguage(dansk);
    EXPECT_EQ(g_LocaleExt, Q("enu"));
    EXPECT_EQ(g_LanguageFile, GetLanguageFilePathFor(Q("enu")));
    EXPECT_EQ(Checked(), Q("English(US)"));
    EXPECT_NE(g_LanguageFile, danish);
}

// Here the fallback is refused as well: the "enu" file asks for locale ID 1031 on a system with
// 1033. With neither Danish nor US English usable, the language, its file and the check mark must
// all stay with "eng".
TEST_F(LanguagesTest, ARefusedEnglishKeepsThePreviousLanguage) {
    Write("enu", LanguageSection("English(US)", 0, 1031));
    Write("eng", LanguageSection("English(UK)"));
    Write("dan", LanguageSection("Dansk", 1251));
    WriteRegistry(ProgramKey, Q("Language"), Q("eng"));
    MakeWindow();
    ASSERT_EQ(g_LocaleExt, Q("eng"));
    QAction *dansk = Item("Dansk");
    dansk->setChecked(true); // as the menu's own click does before the handler runs
    Languages().OnChangeLanguage(dansk);
    EXPECT_EQ(g_LocaleExt, Q("eng"));
    EXPECT_EQ(g_LanguageFile, GetLanguageFilePathFor(Q("eng")));
    // The click had already moved the check to Dansk, so the handler has to move it back.
    EXPECT_EQ(Checked(), Q("English(UK)"));
}

// The German file translates only some texts, so the test also shows what happens to the rest: a
// message without an entry appears as its own key. Both language files and the profile are written
// before the login, which reads them.
TEST(LanguagesLoggedIn, ChoosingALanguageRelabelsTheWindowAndTheRegistryFollowsAtTheSave) {
    LoggedInMainWindow window;
    window.WriteLanguageFile(Q("enu"), LanguageSection("English(US)"));
    window.WriteLanguageFile(
        Q("de"),
        LanguageSection("Deutsch") +
            "[Translations]\nPultraForm.FileMenu.Caption=&Datei\nPultraForm.ViewLanguage.Caption=&Sprache\n"
            "BLFManager.BLFPopupMenu.BLFCallMenuItem.Caption=&Anrufen\n"
            "[Messages]\nConnected=Verbunden\nLoginDetails=Anmeldung\nPark Slot=Parkplatz\n"
            "Last successful login was on=Letzte Anmeldung am %s\nQueue Name:=Warteschlange:\n"
            "Recall Queue=Rückrufe\nName=Benutzer\nValue=Wert\nConference Host=Gastgeber\nNumber:=Nummer:\n");
    {
        // The enclosing block closes the file, and so flushes it, before the login reads the
        // profile. The recall index counts from 0, so 1 means the second queue.
        QFile profile(window.ProfilePath());
        ASSERT_TRUE(profile.open(QIODevice::Append));
        profile.write("[Queue Mode]\r\nQueue 1 Name=Main\r\nQueue 2 Name=Recall\r\nRecall Queue Index=1\r\n"
                      "[Park Slots]\r\nPark Slot 1 ID=701\r\n");
    }
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    // The running timer means that the login labels are in use, so the switch has to relabel them.
    ASSERT_TRUE(
        PumpEventsUntil([&] { return form.StatusBarArea().LoginHistoryTimer()->isActive(); }, kWaitMs));
    ASSERT_EQ(g_LocaleExt, Q("enu"));
    QAction *deutsch = nullptr;
    for (QAction *item : form.Languages().LanguageItems())
        if (item->text() == Q("Deutsch"))
            deutsch = item;
    ASSERT_NE(deutsch, nullptr);
    ASSERT_TRUE(deutsch->isEnabled());
    // A user's panel shown, its rows filled from the phone system's replies.
    const auto detailCaptions = [&] {
        QStringList captions;
        for (int row = 0; row < form.SearchResultsModel->Count(); ++row)
            captions << form.SearchResultsModel->Caption(row);
        return captions;
    };
    form.SearchEditBox->setText(Q("Anna Berg"));
    // Waits for the rows in English first; otherwise the later check would pass on rows filled
    // after the switch, without any relabelling.
    ASSERT_TRUE(PumpEventsUntil([&] { return detailCaptions().contains(Q("Number:")); }, kWaitMs));
    // The switch announces the pass's start, the translated texts and the language applied, in that
    // order; the areas follow.
    QStringList announced;
    // Context object of the three connections. It is declared after the list the lambdas write to,
    // so it is destroyed first and ends the connections while the list still exists.
    QObject probe;
    TLanguageController &languages = form.Languages();
    QObject::connect(&languages, &TLanguageController::TranslationStarting, &probe,
                     [&] { announced << Q("starting"); });
    QObject::connect(&languages, &TLanguageController::TextsTranslated, &probe,
                     [&] { announced << Q("translated"); });
    QObject::connect(&languages, &TLanguageController::LanguageApplied, &probe,
                     [&] { announced << Q("applied"); });
    QSignalSpy applied(&languages, &TLanguageController::LanguageApplied);
    deutsch->trigger();
    // Only the first three announcements are fixed; more may follow, so the count is a lower
    // limit.
    ASSERT_GE(announced.size(), 3);
    EXPECT_EQ(announced.mid(0, 3), (QStringList{Q("starting"), Q("translated"), Q("applied")}));
    EXPECT_GE(applied.count(), 1);
    ASSERT_NE(form.BLFManager(), nullptr);
    EXPECT_EQ(form.BLFManager()->BLFCallMenuItem->text(), Q("&Anrufen"));

    EXPECT_EQ(g_LocaleExt, Q("de"));
    EXPECT_EQ(form.FileMenu->title(), Q("&Datei"));
    EXPECT_EQ(form.ViewLanguage->title(), Q("&Sprache"));
    EXPECT_TRUE(form.ConnectionStatusPanel->text().contains(Q("Verbunden")));
    EXPECT_EQ(form.lblLoginDetails->text(), Q("Anmeldung"));
    // The German text has "%s" at its end, where the login time goes, so only the part before it
    // is compared.
    EXPECT_TRUE(form.lblLastLogin->text().startsWith(Q("Letzte Anmeldung am ")));
    EXPECT_EQ(form.ParkSlotButton[0]->text(), Q("Parkplatz 701"));
    EXPECT_EQ(form.ParkMenuItem->actions().at(0)->text(), Q("Parkplatz 701"));
    EXPECT_TRUE(form.QueueStatusBar[0]->toolTip().contains(Q("Warteschlange: Main")));
    // The profile names this queue "Recall", yet as the recall queue it takes the translated
    // "Recall Queue" text, on the button and from gp_QueueMode alike.
    EXPECT_EQ(form.QueueButton[1]->text(), Q("Rückrufe"));
    EXPECT_EQ(gp_QueueMode->GetQueueName(1), Q("Rückrufe"));
    EXPECT_EQ(form.SearchItemsModel->headerData(0, Qt::Horizontal).toString(), Q("Benutzer"));
    // [Messages] has an entry for "Number:" but none for "Number"; the colon is part of the key,
    // so this header keeps its English text.
    EXPECT_EQ(form.SearchItemsModel->headerData(1, Qt::Horizontal).toString(), Q("Number"));
    EXPECT_EQ(form.SearchResultsListView->model()->headerData(1, Qt::Horizontal).toString(), Q(" Wert"));
    EXPECT_EQ(form.ConferenceListView->headerItem()->text(1), Q("Gastgeber"));
    EXPECT_TRUE(detailCaptions().contains(Q("Nummer:"))) << qPrintable(detailCaptions().join(Q(", ")));
    EXPECT_TRUE(form.windowTitle().contains(Q("Pultra")));

    // The registry keeps the language until the profile is saved.
    EXPECT_EQ(ReadStoredLanguage(), Q("enu"));
    form.Profile().FileSaveProfileClick();
    EXPECT_EQ(ReadStoredLanguage(), Q("de"));

    // Once the login labels' two minutes are over, a switch relabels them without showing them.
    form.StatusBarArea().LoginHistoryTimerTimer();
    ASSERT_FALSE(form.lblLoginDetails->isVisible());
    ASSERT_FALSE(form.lblLastLogin->isVisible());
    for (QAction *item : form.Languages().LanguageItems())
        if (item->text() == Q("English(US)"))
            item->trigger();
    EXPECT_EQ(g_LocaleExt, Q("enu"));
    // The English file has no [Messages] section, so the label shows the key itself, which also
    // proves that the German text was replaced while the label was hidden.
    EXPECT_EQ(form.lblLoginDetails->text(), Q("LoginDetails"));
    EXPECT_FALSE(form.lblLoginDetails->isVisible());
    EXPECT_FALSE(form.lblLastLogin->isVisible());
    EXPECT_FALSE(form.lblFailedAttempt->isVisible());
}
