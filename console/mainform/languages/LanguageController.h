#pragma once
// The console's language: chooses it at start, builds the View > Language menu, switches the whole
// program to another language file on demand and relabels the main window after every translation,
// each area through its own controller.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QActionGroup;
class THHComp;
class TBLFManager;
class TCallHistoryController;
class TCallPresenter;
class TComponent;
class TLanguage;
class TLayoutController;
class TOperatorPanel;
class TParkSlotPanel;
class TProfileController;
class TSessionController;
class TStatusBarController;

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

// The areas the switch relabels, each through its own controller; the session for its login dialog,
// the layout for the fonts of the new character set.
struct TLanguageNeighbours {
    TSessionController &Session;
    TProfileController &Profile;
    TCallPresenter &Calls;
    TParkSlotPanel &ParkSlots;
    TOperatorPanel &OperatorPanel;
    TStatusBarController &StatusBar;
    TLayoutController &Layout;
    TCallHistoryController &History;
};

// The main-window controls the language switch uses, each under its name in the widget tree.
struct TLanguageControls {
    PULTRA_AREA_CONTROLS(TLanguageControls, ViewLanguage, ConferenceListView)
};

class TLanguageController : public QObject {
    Q_OBJECT
public:
    TLanguageController(TLanguageHost &host, const TLanguageControls &ui, const TLanguageNeighbours &areas);
    ~TLanguageController();
    TLanguageController(const TLanguageController &) = delete;
    TLanguageController &operator=(const TLanguageController &) = delete;

    // The window's end: the translator calls back into nothing.
    void Unbind();
    // The busy-lamp field, made after the language switch: its texts follow the language.
    void SetBLFManager(TBLFManager *lamps);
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
    // The language was set or applied again: the windows that outlive their showing relabel.
    void LanguageApplied();

private:
    QAction *ItemOfFile(const QString &languageFile) const;
    void UpdateLanguageItemsVisibility();
    void TranslateColumnCaptions();

    TLanguageHost &m_Host;
    QPointer<TBLFManager> m_Lamps;
    const TLanguageControls m_Ui;
    TLanguageNeighbours m_Areas;
    QActionGroup *m_Group = nullptr;
    std::vector<QAction *> m_Items;
    bool m_CursorSet = false;
};
