// Languages and locale: the choice at start, the Language menu, the switch and the relabelling of
// the main window after each translation.
#include "console/Localeutil.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/languages/LanguageController.h"
#include "console/mainform/languages/LanguageRules.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Listviewutil.h"
#include "engine/HHComp.h"
#include "engine/Lang.h"
#include "platform/Folders.h"
#include "platform/SystemLocale.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>

namespace {

QString LanguageFolderPath(const QString &rowFolder) {
    return ProgramFolder() + QStringLiteral("/Langs/") + LanguageFolderFor(rowFolder) +
           QStringLiteral("/Data/");
}

// The file exists, suits this system's code page and locale, and the locale allows its language.
bool IsLanguageFileUsable(const QString &languageFile) {
    return QFile::exists(languageFile) && IsLanguageCodePageUsable(languageFile) &&
           IsLanguageLocaleUsable(languageFile) &&
           IsLanguageAllowedOnLocale(SystemDefaultLCID(), LanguageShortCodeOfFile(languageFile));
}

} // namespace

QString LikelyStartUpLanguageFile() {
    std::vector<QString> offered;
    for (const TLanguageRow &row : LanguageMenuRows(ReadGeoNation()))
        offered.push_back(LanguageFolderPath(row.Folder) + QStringLiteral("Pultra.ini"));
    for (const QString &code : {ReadLanguageCode(), QStringLiteral("enu")}) {
        const QString file = GetLanguageFilePathFor(code);
        if (std::find(offered.begin(), offered.end(), file) != offered.end() && IsLanguageFileUsable(file))
            return file;
    }
    return QString();
}

TLanguageController::TLanguageController(TLanguageHost &host, const TLanguageControls &ui)
    : m_Host(host), m_Ui(ui) {
    m_Group = new QActionGroup(m_Ui.ViewLanguage);
    m_Group->setExclusive(true);
    TLanguage *language = m_Host.FormLanguage();
    language->OnDiscover = [this](QObject *, const QString &, const QString &) { MainFormLangDiscover(); };
    language->OnBeforeTranslation = [this](QObject *) { MainFormLangBeforeTranslation(); };
    language->OnAfterTranslation = [this](QObject *) { MainFormLangAfterTranslation(); };
}

TLanguageController::~TLanguageController() {
    if (m_CursorSet)
        QApplication::restoreOverrideCursor();
}

void TLanguageController::Unbind() {
    if (TLanguage *language = m_Host.FormLanguage()) {
        language->OnDiscover = nullptr;
        language->OnBeforeTranslation = nullptr;
        language->OnAfterTranslation = nullptr;
    }
}

void TLanguageController::LoadLanguage() {
    g_LocaleExt = ReadLanguageCode();
    m_Host.FormLanguage()->DiscoverLanguageFile(ProgramFolder() + QStringLiteral("/Langs"));
    InitLanguage();
}

void TLanguageController::MainFormLangDiscover() {
    // The translator reports every "*.ini" in "Langs" and once more at the end; the menu is one list
    // of languages, made at the first report.
    if (!m_Items.empty())
        return;
    for (const TLanguageRow &row : LanguageMenuRows(ReadGeoNation()))
        AddLanguageMenuItem(LanguageFolderPath(row.Folder), row.DisplayName);
}

void TLanguageController::AddLanguageMenuItem(const QString &folder, const QString &displayName) {
    const QString file = folder + QStringLiteral("Pultra.ini");
    QAction *item = m_Ui.ViewLanguage->addAction(displayName);
    item->setCheckable(true);
    item->setActionGroup(m_Group);
    item->setData(file);
    item->setEnabled(IsLanguageCodePageUsable(file) && IsLanguageLocaleUsable(file) && QDir(folder).exists());
    QObject::connect(item, &QAction::triggered, item, [this, item] { OnChangeLanguage(item); });
    m_Items.push_back(item);
}

void TLanguageController::InitLanguage() {
    if (!g_Language)
        g_Language = new TLanguage(m_Host.WindowComponent(), QStringLiteral("ProgramLanguage"));
    if (SetLanguage(GetLanguageFilePathFor(g_LocaleExt), false) ||
        SetLanguage(GetLanguageFilePathFor(QStringLiteral("enu")), false))
        return;
    // The built-in texts; the help still follows the language code.
    m_Host.Trace("InitLanguage: no language file could be loaded");
    UpdateHelpFilePath();
    m_Host.FormHelp()->SetHelpFile(g_HelpFile.toStdString());
}

QAction *TLanguageController::ItemOfFile(const QString &languageFile) const {
    for (QAction *item : m_Items)
        if (item->data().toString().compare(languageFile, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

bool TLanguageController::SetLanguage(const QString &languageFile, bool translate) {
    if (!IsLanguageFileUsable(languageFile))
        return false;
    QAction *item = ItemOfFile(languageFile);
    if (!item)
        return false;
    item->setChecked(true);
    g_LanguageFile = languageFile;
    if (g_Language)
        g_Language->SetLanguageFile(languageFile);
    m_Host.FormLanguage()->SetLanguageFile(languageFile);
    g_LocaleExt = LanguageCodeOfFile(languageFile);
    m_Host.Trace("Setting g_LocaleExt = %s", qUtf8Printable(g_LocaleExt));
    // After the code: the template settings take the file of the code in use at the call.
    if (gp_TemplateSettings)
        gp_TemplateSettings->SetLanguageFile(languageFile);
    if (translate)
        m_Host.FormLanguage()->Translate();
    UpdateHelpFilePath();
    m_Host.FormHelp()->SetHelpFile(g_HelpFile.toStdString());
    emit LanguageApplied();
    return true;
}

void TLanguageController::OnChangeLanguage(QAction *item) {
    if (!item)
        return;
    if (SetLanguage(item->data().toString(), true) ||
        SetLanguage(GetLanguageFilePathFor(QStringLiteral("enu")), true))
        return;
    // Nothing changed: the check goes back to the language in use.
    if (QAction *current = ItemOfFile(g_LanguageFile))
        current->setChecked(true);
    else
        item->setChecked(false);
}

void TLanguageController::ReapplyLanguage() {
    if (!SetLanguage(GetLanguageFilePathFor(g_LocaleExt), true))
        SetLanguage(GetLanguageFilePathFor(QStringLiteral("enu")), true);
}

void TLanguageController::MainFormLangBeforeTranslation() {
    if (!m_CursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_CursorSet = true;
    }
    if (gp_TemplateSettings)
        gp_TemplateSettings->FontCharset = m_Host.FormLanguage()->GetCharacterSet();
    emit TranslationStarting();
}

void TLanguageController::MainFormLangAfterTranslation() {
    UpdateLanguageItemsVisibility();
    TranslateColumnCaptions();
    // The texts the areas build themselves, then the windows that keep texts of their own.
    emit TextsTranslated();
    emit LanguageApplied();
    // One pixel narrower and back, so that every control lays itself out for its new text.
    QWidget *window = m_Host.Window();
    const int width = window->width();
    window->resize(width - 1, window->height());
    window->resize(width, window->height());
    if (m_CursorSet) {
        QApplication::restoreOverrideCursor();
        m_CursorSet = false;
    }
}

void TLanguageController::UpdateLanguageItemsVisibility() {
    const int lcid = SystemDefaultLCID();
    for (QAction *item : m_Items)
        item->setVisible(
            IsLanguageItemShown(lcid, LanguageShortCodeOfFile(item->data().toString()), item->isChecked()));
}

void TLanguageController::TranslateColumnCaptions() {
    TranslateListViewColumn(m_Ui.ConferenceListView, 0, QStringLiteral("Conference ID"));
    TranslateListViewColumn(m_Ui.ConferenceListView, 1, QStringLiteral("Conference Host"));
}

// The signals' code: the header is named apart from this file, so the build does not pair them itself.
#include "moc_LanguageController.cpp"
