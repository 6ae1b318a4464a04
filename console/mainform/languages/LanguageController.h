#pragma once
// The console's language: chooses it at start, builds the View > Language menu, switches the whole
// program to another language file on demand and announces every translation, after which each area
// relabels its own texts.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"

#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QActionGroup;
class THHComp;
class TComponent;
class TLanguage;

// The language file the window's start will most likely settle on (the one of the language code, else
// "enu"), for the splash shown before the window is built; empty for the built-in texts.
QString LikelyStartUpLanguageFile();

// What the language switch needs of the window.
class TLanguageHost : public virtual TAreaHost {
public:
    // The window's component, owner of the program-wide translator.
    virtual TComponent *WindowComponent() const = 0;
    // The window's own translator and help component.
    virtual TLanguage *FormLanguage() const = 0;
    virtual THHComp *FormHelp() const = 0;
};

// The main-window controls the language switch uses, each under its name in the widget tree.
struct TLanguageControls {
    PULTRA_AREA_CONTROLS(TLanguageControls, ViewLanguage, ConferenceListView)
};

class TLanguageController : public QObject {
    Q_OBJECT
public:
    TLanguageController(TLanguageHost &host, const TLanguageControls &ui);
    ~TLanguageController();
    TLanguageController(const TLanguageController &) = delete;
    TLanguageController &operator=(const TLanguageController &) = delete;

    // The window's end: the translator calls back into nothing.
    void Unbind();
    // The start: g_LocaleExt from the registry or the system, the menu, the language file.
    void LoadLanguage();
    // MainFormLang's OnDiscover: the menu's items, built once whatever the translator found.
    void MainFormLangDiscover();
    void AddLanguageMenuItem(const QString &folder, const QString &displayName);
    // The program-wide translator and the language of g_LocaleExt ("enu" when that fails), without a
    // translation pass.
    void InitLanguage();
    // Refused (false) when the file is missing, names another code page or locale, is not allowed
    // on this locale or has no menu item; otherwise the program's language from now on.
    bool SetLanguage(const QString &languageFile, bool translate);
    // A menu item's choice; "enu" when it is refused. The registry follows at the next save.
    void OnChangeLanguage(QAction *item);
    // The language file of g_LocaleExt once more with the window relabelled ("enu" when refused).
    void ReapplyLanguage();
    void MainFormLangBeforeTranslation();
    void MainFormLangAfterTranslation();

    // The menu's items in order; each carries its language file as data.
    const std::vector<QAction *> &LanguageItems() const { return m_Items; }

signals:
    // A translation pass begins, the character set of the new language in the template settings:
    // the areas whose arrangement and fonts follow it set them.
    void TranslationStarting();
    // A translation pass is through: the areas relabel the texts they build themselves, in the order
    // connected.
    void TextsTranslated();
    // The language was set or applied again: the windows that outlive their showing relabel.
    void LanguageApplied();

private:
    QAction *ItemOfFile(const QString &languageFile) const;
    void UpdateLanguageItemsVisibility();
    void TranslateColumnCaptions();

    TLanguageHost &m_Host;
    const TLanguageControls m_Ui;
    QActionGroup *m_Group = nullptr;
    std::vector<QAction *> m_Items;
    bool m_CursorSet = false;
};
