/*
 * Opens, runs and closes the preferences dialog around a fixed array of pages. The constructor
 * builds the pages and buttons, then fills, skins and sizes them, and connects the tab signals
 * last. OK passes two checks before the pages apply their settings, while Cancel, Escape and
 * closing the window revert the key mapping. List columns are fitted provisionally at opening, and
 * once more when each list has its real width.
 */
#include "console/settings/Options.h"

#include "console/Localeutil.h"
#include "console/settings/Keymapping.h"
#include "console/settings/ListViewColumns.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "engine/HHComp.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// Name goes to the component tree and Caption to the tab, where the translator replaces it. A
// HelpContext of 0 means the page has none.
struct PageInfo {
    const char *Name;
    const char *Caption;
    int HelpContext;
};

// Rows are looked up by the Page enum's value, so their order must match the enum and m_Pages.
constexpr std::array<PageInfo, TOptionsForm::PageCount> PageTable{{
    {"IncomingCallsSheet", "Incoming Calls", 1100},
    {"QueueModeTabSheet", "Queue Mode", 1300},
    {"ParkSlotsTabSheet", "Park Slots", 1400},
    {"BLFGroupsTabSheet", "BLF Groups", 1500},
    {"DoorEntrySheet", "Door Release", 1600},
    {"DirectoriesSheet", "Directories", 1700},
    {"ConferencingTabSheet", "Conferencing", 1800},
    {"KeyMappingTabSheet", "Keyboard Mapping", 1900},
    {"KeyboardActionsTabSheet", "Keyboard Actions", 2000},
    {"AppearanceSheet", "Appearance", 2100},
    {"SaveTabSheet", "Pultra", 2200},
    {"IMConfigSheet", "Instant Messaging", 0},
}};

QString Padded(const QString &caption) {
    return QStringLiteral("   ") + caption + QStringLiteral("   ");
}

} // namespace

int TOptionsForm::PageHelpContext(int page) {
    // The range check also takes the -1 that the tab widget reports when it has no current tab.
    return page >= 0 && page < PageCount ? PageTable[static_cast<std::size_t>(page)].HelpContext : 0;
}

TComponent *TOptionsForm::AddControl(const QString &name, QObject *object) {
    return new TComponent(m_Component, name, object);
}

QString TOptionsForm::Translate(const QString &english) const {
    return OptionsLang->TranslateUserMessage(english);
}

void TOptionsForm::SetDesignWidths(QTreeView *view, std::vector<int> widths) {
    // FitListViewColumns takes the first entry it finds for a view, so a second entry for the same
    // view would have no effect.
    m_DesignWidths.push_back({view, std::move(widths)});
}

// The three build steps depend on each other: BuildPages creates the tab widget that
// BuildButtonRow puts into the layout, and FillPages works on both the pages and the OK button.
TOptionsForm::TOptionsForm(QWidget *owner, const TSkinData *skinData, TBLFManager *blfManager,
                           const TOptionsContext &context)
    : QDialog(owner),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("OptionsForm"), this)),
      m_ChildSkinData(skinData), m_Context(context) {
    setWindowTitle(QStringLiteral("Configure Preferences"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    OptionsLang = new TLanguage(m_Component, QStringLiteral("OptionsLang"));
    HHComp = new THHComp(m_Component, QStringLiteral("HHComp"));
    BuildPages(blfManager);
    BuildButtonRow();
    FillPages(skinData);
}

void TOptionsForm::BuildPages(TBLFManager *blfManager) {
    OptionsPageControl = new QTabWidget(this);
    AddControl(QStringLiteral("OptionsPageControl"), OptionsPageControl);
    // The host interface is a private base, so the conversion has to happen here, inside the
    // class; make_unique could not do it from *this.
    TOptionsPageHost &host = *this;
    // PageAt casts an entry to its page class without a check, so each page must stand at the
    // position its enum value names.
    m_Pages = {std::make_unique<TIncomingCallsPage>(host),
               std::make_unique<TQueueModePage>(host),
               std::make_unique<TParkSlotsPage>(host),
               std::make_unique<TBLFGroupsPage>(host, blfManager),
               std::make_unique<TDoorEntryPage>(host),
               std::make_unique<TDirectoriesPage>(host, m_Context.ConnectOutlook),
               std::make_unique<TConferencingPage>(host),
               std::make_unique<TKeyMappingPage>(host),
               std::make_unique<TKeyboardActionsPage>(host, m_Context.AdminMode),
               std::make_unique<TAppearancePage>(host),
               std::make_unique<TSavePage>(host),
               std::make_unique<TIMConfigPage>(host)};
    for (int page = 0; page < PageCount; ++page) {
        const PageInfo &info = PageTable[static_cast<std::size_t>(page)];
        QWidget *sheet = m_Pages[static_cast<std::size_t>(page)]->Sheet();
        Pages[static_cast<std::size_t>(page)] = sheet;
        OptionsPageControl->addTab(sheet, QString::fromLatin1(info.Caption));
        AddControl(QString::fromLatin1(info.Name), sheet);
    }
}

void TOptionsForm::BuildButtonRow() {
    // The button pointers are set through the addresses passed here, so the row and the
    // connections can only follow.
    AddDialogButtons(this, m_Component,
                     {{&OKButton, "OKButton", "OK"},
                      {&CancelButton, "CancelButton", "Cancel"},
                      {&HelpButton, "HelpButton", "&Help"}});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(OptionsPageControl);
    layout->addLayout(DialogButtonRow({OKButton, CancelButton, HelpButton}));

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
}

// Translation comes before filling, and the column fitting after both, since it measures header
// captions. ConnectHelp stays last: choosing the first tab or removing one earlier then doesn't
// call the pages' Shown.
void TOptionsForm::FillPages(const TSkinData *skinData) {
    TranslateForm();
    OptionsPageControl->setCurrentIndex(IncomingCallsPage);
    for (const auto &page : m_Pages)
        page->Fill();
    TakeOffMessagingPage();
    SetDefaultButtons();
    ApplySkin(skinData);
    FitToFont();
    ConnectHelp();
}

void TOptionsForm::TranslateForm() {
    // The same step is hooked to the translator and called directly below, so it has to stand
    // being run more than once.
    OptionsLang->OnAfterTranslation = [this](QObject *) { OptionsLangAfterTranslation(); };
    OptionsLang->SetLanguageFile(g_LanguageFile);
    OptionsLang->Translate();
    OptionsLangAfterTranslation();
    setWindowTitle(Translate(QStringLiteral("Configure Preferences")));
}

// Being the last tab, its removal shifts no other page's index. removeTab doesn't delete the
// sheet, and the page stays in m_Pages, so it is still filled here and applied at OK.
void TOptionsForm::TakeOffMessagingPage() {
    // Taken off the strip, not hidden: a hidden last tab leaves the strip's scroll arrows disabled
    // and its scrolling at the first tab.
    if (!m_Context.PortalPrimaryConfigured && !m_Context.CloudAccountEnabled)
        OptionsPageControl->removeTab(IMConfigPage);
}

void TOptionsForm::SetDefaultButtons() {
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
}

// The parameter skinData is the opener's child skin, while the member SkinData is the dialog's own
// look; the two differ only in case.
void TOptionsForm::ApplySkin(const TSkinData *skinData) {
    std::vector<QPushButton *> skinned;
    for (const auto &page : m_Pages)
        page->SkinnedButtons(skinned);
    // The range constructor converts each button pointer to its base type, which a plain copy of
    // the vector could not do.
    ApplyDialogAppearance(this, &SkinForm, &SkinData, skinData,
                          QList<QAbstractButton *>(skinned.begin(), skinned.end()));
}

// A view added here also needs its page in showEvent's list, or it may be fitted there before its
// page has its real size.
std::vector<QTreeView *> TOptionsForm::FittedViews() const {
    return {Queues().QueueListView, BLFGroups().BLFGroupListView, IncomingCalls().LocalDirectoryListView};
}

void TOptionsForm::FitToFont() {
    KeyMapping().FitRowsToFont(gp_TemplateSettings ? gp_TemplateSettings->GetFontScale() : 1.0);
    adjustSize();
    // These widths are provisional; showEvent fits them again, and the local directory's list for
    // the first time.
    FitListViewColumns(Queues().QueueListView);
    FitListViewColumns(BLFGroups().BLFGroupListView);
    for (QTreeView *view : FittedViews())
        view->installEventFilter(this);
}

void TOptionsForm::ConnectHelp() {
    HHComp->SetHelpFile(g_HelpFile.toStdString());
    connect(OptionsPageControl, &QTabWidget::currentChanged, this, [this] { OptionsPageControlChange(); });
    OptionsPageControl->tabBar()->installEventFilter(this);
    // Same value as the first page's context, so F1 is right until the first tab change updates
    // it.
    m_HelpContext = FormHelpContext;
}

TOptionsForm::~TOptionsForm() {
    FormDestroy();
}

// Resetting an empty entry does nothing, so the destructor may run this again after an explicit
// call. Once it has run, the page accessors must not be used, because they dereference the
// entries.
void TOptionsForm::FormDestroy() {
    // The pages go before their controls, so that no control's signal reaches a page that is gone;
    // the last first.
    for (auto page = m_Pages.rbegin(); page != m_Pages.rend(); ++page)
        page->reset();
}

void TOptionsForm::SetPage(int page) {
    if (page >= 0 && page < PageCount)
        OptionsPageControl->setCurrentIndex(page);
    // The tab widget sends no signal when the page is already current, so the call is made here
    // too. On a real change the handler therefore runs twice. A page out of range leaves the
    // current one in place.
    OptionsPageControlChange();
}

void TOptionsForm::SetRetentionPeriod(int days) {
    Pultra().SetRetentionPeriod(days);
}

int TOptionsForm::RetentionPeriod() const {
    return Pultra().RetentionPeriod();
}

void TOptionsForm::OptionsPageControlChange() {
    const int current = OptionsPageControl->currentIndex();
    m_HelpContext = PageHelpContext(current);
    // Nothing to show once the pages are freed.
    if (current >= 0 && current < PageCount && m_Pages[static_cast<std::size_t>(current)])
        m_Pages[static_cast<std::size_t>(current)]->Shown();
}

void TOptionsForm::OptionsLangAfterTranslation() {
    // The translator has set the captions; a second run pads nothing twice.
    for (int page = 0; page < PageCount; ++page)
        OptionsPageControl->setTabText(page, Padded(OptionsPageControl->tabText(page).trimmed()));
    for (const auto &page : m_Pages)
        if (page)
            page->AfterTranslation();
}

// A result of 0 from FindConflict means no shortcut is shared. Otherwise the operator is told and
// taken to the page where it can be changed.
bool TOptionsForm::ShowKeyMappingConflict() {
    if (GetKeyMapping()->FindConflict() == 0)
        return false;
    ShowMessageBox(
        this,
        Translate(QStringLiteral("A Short Cut or Hot Key is currently assigned to more than one function.")),
        Translate(QStringLiteral("Keyboard Mapping Conflict")), MB_OK | MB_ICONEXCLAMATION);
    OptionsPageControl->setCurrentIndex(KeyMappingPage);
    return true;
}

// Both checks that can keep the dialog open come before the first Apply, so a refused OK has
// applied no page. A new check that may refuse belongs above the loop as well.
void TOptionsForm::OKButtonClick() {
    if (ShowKeyMappingConflict())
        return;
    if (!IncomingCalls().SaveIfModified())
        return;
    for (const auto &page : m_Pages)
        page->Apply();
    done(OkResult);
}

void TOptionsForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_Shown)
        return;
    // Later showings return early and leave the columns as they are.
    m_Shown = true;
    // The pages have their real size only now: the columns are fitted to it once more.
    for (QWidget *page : {Pages[IncomingCallsPage], Pages[QueueModePage], Pages[BLFGroupsPage]}) {
        // The tab widget sizes just the current page. The others borrow its geometry, and
        // activating their layouts at once gives the lists inside their width before the fit.
        page->setGeometry(OptionsPageControl->currentWidget()->geometry());
        if (page->layout())
            page->layout()->activate();
    }
    for (QTreeView *view : FittedViews())
        FitListViewColumns(view);
    // Views still hidden are left out of the set, so that eventFilter fits them when their page
    // first appears.
    for (QTreeView *view : FittedViews())
        if (view->isVisible())
            m_FittedViews.insert(view);
}

bool TOptionsForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == OptionsPageControl->tabBar() && event->type() == QEvent::Wheel)
        return TabStripWheel(static_cast<QWheelEvent *>(event));
    // A page that was hidden at the first showing gets its width only when it is first shown.
    auto *view = qobject_cast<QTreeView *>(watched);
    const bool shown =
        event->type() == QEvent::Show || (event->type() == QEvent::Resize && view && view->isVisible());
    // The view is marked before the fit, so an event raised by the fit itself finds it done. A
    // resize while hidden doesn't count, as it may not be the final width.
    if (view && shown && !m_FittedViews.contains(view)) {
        m_FittedViews.insert(view);
        FitListViewColumns(view);
    }
    return QDialog::eventFilter(watched, event);
}

// Returning false leaves the event to the tab bar; returning true keeps it from the bar, which
// would otherwise change the page.
bool TOptionsForm::TabStripWheel(QWheelEvent *event) {
    // A touchpad's pixel scrolling already moves the strip; a wheel would change the page instead.
    if (!event->pixelDelta().isNull())
        return false;
    const QPoint delta = event->angleDelta();
    // The larger axis counts, so sideways wheels work too. Small turns add up: three of -50 make
    // -150, which is one click to the right with -30 kept for later.
    m_TabStripWheel += std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x();
    QTabBar *bar = OptionsPageControl->tabBar();
    // A step is 120 units. It is taken off the total even when the arrow isn't found, so the loop
    // always ends.
    for (; m_TabStripWheel <= -QWheelEvent::DefaultDeltasPerStep;
         m_TabStripWheel += QWheelEvent::DefaultDeltasPerStep)
        if (auto *arrow = bar->findChild<QToolButton *>(QStringLiteral("ScrollRightButton")))
            arrow->click();
    for (; m_TabStripWheel >= QWheelEvent::DefaultDeltasPerStep;
         m_TabStripWheel -= QWheelEvent::DefaultDeltasPerStep)
        if (auto *arrow = bar->findChild<QToolButton *>(QStringLiteral("ScrollLeftButton")))
            arrow->click();
    event->accept();
    return true;
}

// The base class's own reject would close the dialog without reverting the shortcuts, which are
// edited in place.
void TOptionsForm::reject() {
    // Escape and the window's close answer Cancel.
    CancelButtonClick();
}

void TOptionsForm::FitListViewColumns(QTreeView *listView) {
    auto design = std::find_if(m_DesignWidths.begin(), m_DesignWidths.end(),
                               [listView](const auto &entry) { return entry.first == listView; });
    // Without a model there are no captions to measure, and a view with no recorded design widths
    // keeps its columns.
    if (!listView || !listView->model() || design == m_DesignWidths.end())
        return;
    const QFontMetrics metrics(listView->header()->font());
    std::vector<int> captions;
    for (int column = 0; column < listView->model()->columnCount(); ++column)
        captions.push_back(metrics.horizontalAdvance(
            listView->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()));
    const double scale = gp_TemplateSettings ? gp_TemplateSettings->GetFontScale() : 1.0;
    // The "::" is needed because this method hides the free function of the same name.
    const std::vector<int> widths =
        ::FitListViewColumns(design->second, captions, scale, listView->viewport()->width());
    for (std::size_t column = 0; column < widths.size(); ++column) {
        // The design list may be longer than the model's columns; a missing caption counts as 0.
        // With a caption of 50 and a scale of 1.5, an automatic column gets 50 + 18 = 68.
        const int caption = column < captions.size() ? captions[column] : 0;
        // An automatic column that was not resized shows its caption.
        listView->setColumnWidth(static_cast<int>(column), widths[column] > 0
                                                               ? widths[column]
                                                               : caption + static_cast<int>(12 * scale));
    }
}

void TOptionsForm::HelpButtonClick() {
    const int context = PageHelpContext(OptionsPageControl->currentIndex());
    // A page without a context, such as messaging, opens the default topic 10.
    HHComp->HelpContext(context != 0 ? context : DefaultHelpContext);
}

void TOptionsForm::CancelButtonClick() {
    GetKeyMapping()->Revert();
    // QDialog knows 1 as accepted and 0 as rejected; with 2, done emits finished but neither of
    // those two signals.
    done(CancelResult);
}
