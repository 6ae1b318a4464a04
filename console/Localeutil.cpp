/*
 * Works out the language the program runs in and the files that go with it. ReadLanguageCode picks
 * a code from the registry or the system locale, LanguageFolderFor matches it to a folder on disk,
 * and the path functions build file names from that folder. UpdateHelpFilePath reads g_LocaleExt,
 * so that must be set before the call.
 */
#include "console/Localeutil.h"

#include "console/FolderName.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/SystemLocale.h"

#include <QDir>
#include <QFile>
#include <QLocale>

QString g_LocaleExt;
QString g_LanguageFile;
QString g_HelpFile;
// A QPointer turns null when its object is deleted, so TranslateMessage then returns the English
// text instead of using a dangling pointer.
QPointer<TLanguage> g_Language;

namespace {

const QString ProgramKey = QStringLiteral("Software\\Ovarn\\Korvo\\Pultra");
const QString JapanNation = QStringLiteral("122");

QString ReadCurrentUserValue(const QString &key, const QString &name) {
    TRegistry registry(TRegistryRoot::CurrentUser);
    return registry.OpenKeyReadOnly(key) ? registry.ReadString(name) : QString();
}

// The three-letter language name of a locale ("ENU", "DEU").
QString AbbreviatedLanguageName(const QLocale &locale) {
    struct Entry {
        QLocale::Language Language;
        QLocale::Territory Territory; // AnyTerritory: every other territory of the language
        const char *Name;
    };
    static const Entry Table[] = {
        {QLocale::English, QLocale::UnitedStates, "ENU"},
        {QLocale::English, QLocale::UnitedKingdom, "ENG"},
        {QLocale::English, QLocale::Australia, "ENA"},
        {QLocale::English, QLocale::Canada, "ENC"},
        {QLocale::English, QLocale::AnyTerritory, "ENU"},
        {QLocale::German, QLocale::AnyTerritory, "DEU"},
        {QLocale::French, QLocale::AnyTerritory, "FRA"},
        {QLocale::Italian, QLocale::AnyTerritory, "ITA"},
        {QLocale::Spanish, QLocale::AnyTerritory, "ESN"},
        {QLocale::Portuguese, QLocale::Brazil, "PTB"},
        {QLocale::Portuguese, QLocale::AnyTerritory, "PTG"},
        {QLocale::Russian, QLocale::AnyTerritory, "RUS"},
        {QLocale::Chinese, QLocale::Taiwan, "CHT"},
        {QLocale::Chinese, QLocale::AnyTerritory, "CHS"},
        {QLocale::Korean, QLocale::AnyTerritory, "KOR"},
        {QLocale::Japanese, QLocale::AnyTerritory, "JPN"},
        {QLocale::Danish, QLocale::AnyTerritory, "DAN"},
        {QLocale::Dutch, QLocale::AnyTerritory, "NLD"},
        {QLocale::Finnish, QLocale::AnyTerritory, "FIN"},
        {QLocale::NorwegianBokmal, QLocale::AnyTerritory, "NOR"},
        {QLocale::Swedish, QLocale::AnyTerritory, "SVE"},
    };
    // The first match wins, so the rows for single territories must stand above the AnyTerritory
    // row of their language: English in Canada gives "ENC", English in Ireland "ENU".
    for (const Entry &e : Table)
        if (e.Language == locale.language() &&
            (e.Territory == QLocale::AnyTerritory || e.Territory == locale.territory()))
            return QString::fromLatin1(e.Name);
    return QStringLiteral("ENU");
}

QString LangsFolder() {
    return ProgramFolder() + QStringLiteral("/Langs");
}

} // namespace

QString TranslateMessage(const QString &english) {
    return g_Language ? g_Language->TranslateUserMessage(english) : english;
}

QString FillPlaceholder(const QString &text, const QString &value, bool valueFirst) {
    qsizetype first = -1;
    for (const char *placeholder : {"%s", "%d", "%1"}) {
        const qsizetype at = text.indexOf(QLatin1String(placeholder));
        // Keeps the leftmost placeholder of the three kinds: in "%d of %s" position 0 wins over
        // position 6, though "%s" is tried first.
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    // Each placeholder is two characters long, hence the length 2. The value goes in as plain
    // text, so a "%" inside it is not expanded again.
    if (first >= 0)
        return QString(text).replace(first, 2, value);
    return valueFirst ? value + QLatin1Char(' ') + text : text + QLatin1Char(' ') + value;
}

QString ReadGeoNation() {
    return ReadCurrentUserValue(QStringLiteral("Control Panel\\International\\Geo"),
                                QStringLiteral("Nation"));
}

// The scan matters on a case-sensitive file system, where a path with "enu" would not open a
// folder named "ENU".
QString LanguageFolderFor(const QString &code) {
    const QStringList folders = QDir(LangsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders)
        if (folder.compare(code, Qt::CaseInsensitive) == 0)
            return folder;
    return code;
}

QString GetLanguageFilePathFor(const QString &code) {
    return LangsFolder() + QLatin1Char('/') + LanguageFolderFor(code) + QStringLiteral("/Data/Pultra.ini");
}

QString ReadLanguageCode() {
    const QString nation = ReadGeoNation();
    QString stored = ReadCurrentUserValue(ProgramKey, QStringLiteral("Language"));
    // The code becomes a folder of the language and help paths: anything but a plain name reads as
    // no value.
    if (!IsPlainFolderName(stored))
        stored.clear();
    const bool japan = nation == JapanNation;
    // A stored code is taken without looking whether its folder exists. For the nation "122",
    // "enu" and "jpn" in any case become "JP_ENU" and "JP_JPN"; other codes, such as "DEU", pass
    // unchanged. The case of the result does not matter to the paths, which go through
    // LanguageFolderFor.
    if (!stored.isEmpty()) {
        if (japan && stored.toUpper() == QLatin1String("JPN"))
            return QStringLiteral("JP_JPN");
        if (japan && stored.toUpper() == QLatin1String("ENU"))
            return QStringLiteral("JP_ENU");
        return stored;
    }
    QString win = AbbreviatedLanguageName(SystemDefaultLocale());
    // LanguageFolderFor hands back the code itself when no folder matches, so only this test tells
    // whether the language is there.
    if (QDir(LangsFolder() + QLatin1Char('/') + LanguageFolderFor(win)).exists()) {
        if (japan && win == QLatin1String("JPN"))
            return QStringLiteral("JP_JPN");
        if (japan && win == QLatin1String("ENU"))
            return QStringLiteral("JP_ENU");
        return win;
    }
    return japan ? QStringLiteral("jp_enu") : QStringLiteral("enu");
}

namespace {

// The folder's spelling on disk is used twice, as folder and as file name suffix: "enu" gives
// "/Langs/enu/Help/Pultra_enu.chm" below the program folder.
QString HelpFileOf(const QString &code) {
    const QString folder = LanguageFolderFor(code);
    return LangsFolder() + QLatin1Char('/') + folder + QStringLiteral("/Help/Pultra_") + folder +
           QStringLiteral(".chm");
}

} // namespace

void UpdateHelpFilePath() {
    // Compared as whole codes without regard to case: "NL" matches "nl", but "NLD" does not and
    // keeps its own help file if that exists.
    static const char *const EnglishHelp[] = {"dan", "nl", "fi", "nor", "ptb", "rus", "sv"};
    const auto is = [](const char *code) {
        return g_LocaleExt.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
    };
    g_HelpFile = HelpFileOf(g_LocaleExt);
    if (is("pt"))
        g_HelpFile = HelpFileOf(QStringLiteral("ptb"));
    else if (is("es"))
        g_HelpFile = HelpFileOf(QStringLiteral("esn"));
    else
        for (const char *code : EnglishHelp)
            if (is(code))
                g_HelpFile = HelpFileOf(QStringLiteral("enu"));
    // Must come last to cover each choice made above. The "enu" file itself is not checked, so
    // g_HelpFile can name a file that does not exist.
    if (!QFile::exists(g_HelpFile))
        g_HelpFile = HelpFileOf(QStringLiteral("enu"));
}

bool IsLanguageCodePageUsable(const QString &languageFile) {
    const int codePage = TLanguage::GetMultiByteCodePage(languageFile);
    return codePage == 0 || codePage == SystemAnsiCodePage();
}

bool IsLanguageLocaleUsable(const QString &languageFile) {
    const int lcid = TLanguage::GetLocaleID(languageFile);
    return lcid == 0 || lcid == SystemDefaultLCID();
}

QString LanguageCodeOfFile(const QString &languageFile) {
    // Counting from the end makes the result independent of where the program is installed. A path
    // of fewer than three parts gives an empty code.
    const QStringList parts = QDir::fromNativeSeparators(languageFile).split(QLatin1Char('/'));
    return parts.size() >= 3 ? parts[parts.size() - 3] : QString();
}

QString LanguageShortCodeOfFile(const QString &languageFile) {
    const QString code = LanguageCodeOfFile(languageFile);
    return code.size() > 3 ? code.right(3) : code;
}
