#pragma once
// The options dialog "Configure Preferences": twelve pages that edit copies of the console's
// preferences and write them back only at OK. The key mapping is the exception: its current
// shortcuts are edited in place and committed at OK or reverted at Cancel. The dialog is a shell:
// each page fills and applies its own settings; the dialog translates, skins and sizes them, and
// runs the OK and Cancel steps.
#include "console/settings/OptionsListPages.h"
#include "console/settings/OptionsLocalDirectory.h"
#include "console/settings/OptionsPage.h"
#include "console/settings/OptionsPages.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QShowEvent;
class QTabWidget;
class QTreeView;
class QWheelEvent;
class TBLFManager;
class TComponent;
class THHComp;
class TLanguage;

// What the dialog needs of the main window.
struct TOptionsContext {
    bool AdminMode = false;
    bool PortalPrimaryConfigured = false;
    bool CloudAccountEnabled = false;
    // Switches the Outlook source on; its result is not looked at.
    std::function<bool()> ConnectOutlook;
};

class TOptionsForm : public QDialog, private TOptionsPageHost {
    Q_OBJECT
public:
    static constexpr int OkResult = OptionsEntryOk;
    static constexpr int CancelResult = 2;
    static constexpr int FormHelpContext = 1100;
    static constexpr int DefaultHelpContext = 10;
    static constexpr int MaxRetentionPeriod = TSavePage::MaxRetentionPeriod;

    enum Page {
        IncomingCallsPage,
        QueueModePage,
        ParkSlotsPage,
        BLFGroupsPage,
        DoorEntryPage,
        DirectoriesPage,
        ConferencingPage,
        KeyMappingPage,
        KeyboardActionsPage,
        AppearancePage,
        SavePage,
        IMConfigPage,
        PageCount
    };

    // The BLF manager may be null: the BLF page then lists nothing and OK leaves the groups alone. The
    // skin data is the window's child skin, which the entry dialogs wear too.
    TOptionsForm(QWidget *owner, const TSkinData *skinData, TBLFManager *blfManager,
                 const TOptionsContext &context);
    ~TOptionsForm() override;

    // The page's help context; 0 for none.
    static int PageHelpContext(int page);
    // The help context F1 uses: the page control's and the form's.
    int HelpContext() const { return m_HelpContext; }
    void SetPage(int page);
    // The call history's retention, on the Pultra page.
    void SetRetentionPeriod(int days);
    int RetentionPeriod() const;

    TIncomingCallsPage &IncomingCalls() const { return PageAt<TIncomingCallsPage>(IncomingCallsPage); }
    TQueueModePage &Queues() const { return PageAt<TQueueModePage>(QueueModePage); }
    TParkSlotsPage &ParkSlots() const { return PageAt<TParkSlotsPage>(ParkSlotsPage); }
    TBLFGroupsPage &BLFGroups() const { return PageAt<TBLFGroupsPage>(BLFGroupsPage); }
    TDoorEntryPage &Doors() const { return PageAt<TDoorEntryPage>(DoorEntryPage); }
    TDirectoriesPage &Directories() const { return PageAt<TDirectoriesPage>(DirectoriesPage); }
    TConferencingPage &Conferencing() const { return PageAt<TConferencingPage>(ConferencingPage); }
    TKeyMappingPage &KeyMapping() const { return PageAt<TKeyMappingPage>(KeyMappingPage); }
    TKeyboardActionsPage &KeyboardActions() const {
        return PageAt<TKeyboardActionsPage>(KeyboardActionsPage);
    }
    TAppearancePage &Appearance() const { return PageAt<TAppearancePage>(AppearancePage); }
    TSavePage &Pultra() const { return PageAt<TSavePage>(SavePage); }
    TIMConfigPage &Messaging() const { return PageAt<TIMConfigPage>(IMConfigPage); }

    void OKButtonClick();
    void CancelButtonClick();
    // Frees the pages with their copies and the local directory lines.
    void FormDestroy();
    void HelpButtonClick();
    void OptionsPageControlChange();
    void OptionsLangAfterTranslation();
    // Fits the view's design widths to its width.
    void FitListViewColumns(QTreeView *listView) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The wheel over the tab strip scrolls it by its arrows and keeps the page.
    bool TabStripWheel(QWheelEvent *event);

public:
    TSkinForm SkinForm;
    TSkinData SkinData; // the dialog's own look
    TLanguage *OptionsLang;
    THHComp *HHComp;
    QTabWidget *OptionsPageControl;
    std::array<QWidget *, PageCount> Pages{};
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

private:
    QWidget *Dialog() override { return this; }
    const TSkinData *ChildSkinData() const override { return m_ChildSkinData; }
    TComponent *AddControl(const QString &name, QObject *object) override;
    QString Translate(const QString &english) const override;
    void SetDesignWidths(QTreeView *view, std::vector<int> widths) override;

    template <class PageClass> PageClass &PageAt(Page page) const {
        return static_cast<PageClass &>(*m_Pages[static_cast<std::size_t>(page)]);
    }
    void BuildPages(TBLFManager *blfManager);
    void BuildButtonRow();
    // The steps of the opening, in their order.
    void FillPages(const TSkinData *skinData);
    void TranslateForm();
    void TakeOffMessagingPage();
    void SetDefaultButtons();
    void ApplySkin(const TSkinData *skinData);
    void FitToFont();
    void ConnectHelp();
    // The list views whose columns are fitted to their width.
    std::vector<QTreeView *> FittedViews() const;
    // A shortcut on two functions keeps the dialog open with nothing written: true then.
    bool ShowKeyMappingConflict();

    TComponent *m_Component;
    // The opener's child skin data, worn by the entry dialogs.
    const TSkinData *m_ChildSkinData;
    TOptionsContext m_Context;
    // In the order of the tabs; the pages fill and apply in it.
    std::array<std::unique_ptr<TOptionsPage>, PageCount> m_Pages;
    // The design widths of each list view, 0 or below for an automatic one.
    std::vector<std::pair<QTreeView *, std::vector<int>>> m_DesignWidths;
    // The fitted views that have been fitted at their real width.
    QSet<QTreeView *> m_FittedViews;
    int m_HelpContext = FormHelpContext;
    bool m_Shown = false;
    // The wheel's turn over the tab strip not yet spent on a step.
    int m_TabStripWheel = 0;
};
