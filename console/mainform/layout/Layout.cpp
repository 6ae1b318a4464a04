#include "console/mainform/layout/LayoutController.h"

#include "console/Colors.h"
#include "console/Listviewutil.h"
#include "console/Localeutil.h"
#include "console/SharedLists.h"
#include "console/calls/Calllist.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Queuemode.h"
#include "console/collab/Conferencing.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/closing/ClosingController.h"
#include "console/mainform/conferences/ConferenceRoomWindow.h"
#include "console/mainform/datafiles/DataFileRouter.h"
#include "console/mainform/directoryview/DirectoryView.h"
#include "console/mainform/languages/LanguageController.h"
#include "console/mainform/layout/ToolBarOverflow.h"
#include "console/mainform/operatorpanel/OperatorPanel.h"
#include "console/mainform/parkslots/ParkSlotPanel.h"
#include "console/mainform/session/SessionController.h"
#include "console/people/BLFMgrFrame.h"
#include "console/settings/KeyMode.h"
#include "console/settings/Keymapping.h"
#include "console/settings/Login.h"
#include "console/settings/Templatesettings.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"
#include "platform/SegmentedProgressBar.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

std::string Utf8(const QString &text) {
    return text.toUtf8().toStdString();
}

bool Shown(const QWidget *widget) {
    return widget && !widget->isHidden();
}

// Hands the events of one widget to a function; the function's result is the filter's.
class TWatch : public QObject {
public:
    using THandler = std::function<bool(QEvent *)>;
    TWatch(QWidget *widget, THandler handler) : QObject(widget), m_Handler(std::move(handler)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override { return m_Handler(event); }

private:
    THandler m_Handler;
};

// A splitter frame as a drag handle: each move offers its distance since the last one taken.
void MakeDragHandle(QWidget *splitter, bool vertical, std::function<bool(int)> drag) {
    splitter->setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    auto last = std::make_shared<int>(0);
    new TWatch(splitter, [=](QEvent *event) {
        if (event->type() == QEvent::MouseButtonPress) {
            const QPoint p = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            *last = vertical ? p.x() : p.y();
            return true;
        }
        if (event->type() == QEvent::MouseMove &&
            (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
            const QPoint p = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            const int now = vertical ? p.x() : p.y();
            if (now != *last && drag(now - *last))
                *last = now;
            return true;
        }
        return false;
    });
}

void UnfixWidth(QWidget *widget) {
    widget->setMinimumWidth(0);
    widget->setMaximumWidth(QWIDGETSIZE_MAX);
}

// The current short cut of a key-mapping action by its description; 0 when none has it.
TShortCut ActionShortCut(const QString &description) {
    const TKeyMapping *mapping = GetKeyMapping();
    for (int category = 0; category < TKeyMapping::All; ++category) {
        const TKeyMappingItem *items = nullptr;
        int count = 0;
        mapping->GetCategory(category, items, count);
        for (int i = 0; i < count; ++i)
            if (items[i].Description == description || items[i].KeyName == description)
                return items[i].CurrentShortCut;
    }
    return 0;
}

TShortCut HotKey(int index) {
    const TKeyMappingItem *items = nullptr;
    int count = 0;
    GetKeyMapping()->GetCategory(TKeyMapping::ApplicationHotKeys, items, count);
    return index < count ? items[index].CurrentShortCut : 0;
}

} // namespace

TLayoutController::TLayoutController(TLayoutHost &host, const TSessionController &session,
                                     TClosingController &closing, TDataFileRouter &dataFiles,
                                     TCallPresenter &calls, TParkSlotPanel &parkSlots,
                                     TOperatorPanel &operatorPanel)
    : m_Host(host), m_Session(session), m_Closing(closing), m_DataFiles(dataFiles), m_Calls(calls),
      m_ParkSlots(parkSlots), m_OperatorPanel(operatorPanel) {
    TPultraFormControls &c = m_Host.Controls();
    // The bands are placed by LayoutPanels, not by a layout.
    delete c.BorderPanel->layout();
    c.CompactViewButton->setCheckable(true);
    new TWatch(m_Host.Window(), [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            FormCanResize(m_Host.Window()->width(), m_Host.Window()->height());
        return false;
    });
    new TWatch(c.BorderPanel, [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            RelayOut();
        return false;
    });
    new TWatch(c.CallDetailsPanel, [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            CallDetailsPanelResize();
        return false;
    });
    new TWatch(c.HeldCallsBLFPanel, [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            HeldCallsBLFPanelResize();
        return false;
    });
    MakeDragHandle(c.Splitter1, false, [this](int d) {
        return gp_TemplateSettings && Splitter1CanResize(gp_TemplateSettings->CallDetailsPanelHeight + d);
    });
    MakeDragHandle(c.Splitter2, false, [this](int d) {
        return Splitter2CanResize(m_Host.Controls().SystemModePanel->height() + d);
    });
    MakeDragHandle(c.CallDetailsSplitter, true, [this](int d) {
        DragCallDetailsSplitter(d);
        return true;
    });
    MakeDragHandle(c.HeldCallsBLFSplitter, true, [this](int d) {
        DragHeldCallsBLFSplitter(d);
        return true;
    });
    BindHandlers();
    ListHiddenToolButtonsInOverflow(c.MainToolBar);
    // Below this the call information cuts its texts and the bands have no room left.
    m_Host.Window()->setMinimumSize(MinimumWindowWidth, MinimumWindowHeight);
    auto *hotKey = new QShortcut(m_Host.Window());
    hotKey->setContext(Qt::ApplicationShortcut);
    QObject::connect(hotKey, &QShortcut::activated, hotKey, [this] { ApplicationHotKeyKeyDown(); });
    m_HotKey = hotKey;
}

TLayoutController::~TLayoutController() = default;

void TLayoutController::SetBLFManager(TBLFManager *lamps) {
    m_Lamps = lamps;
}

int TLayoutController::BLFGroupCount() const {
    return m_Lamps ? m_Lamps->GetBLFGroupCount() : 0;
}

void TLayoutController::BindHandlers() {
    TPultraFormControls &c = m_Host.Controls();
    const auto bind = [](QAction *item, std::function<void()> handler) {
        QObject::connect(item, &QAction::triggered, item, [handler = std::move(handler)] { handler(); });
    };
    bind(c.ViewToolBar, [this] { ViewToolBarClick(); });
    bind(c.ViewBLF, [this] { ViewBLFClick(); });
    bind(c.ViewHeldCalls, [this] { ViewHeldCallsClick(); });
    bind(c.ViewParkSlots, [this] { ViewParkSlotsClick(); });
    bind(c.ViewNoviceMode, [this] { ViewNoviceModeClick(); });
    bind(c.NormalViewMenuItem, [this] { NormalViewMenuItemClick(); });
    bind(c.CompactViewMenuItem, [this] { CompactViewMenuItemClick(); });
    QObject::connect(c.CompactViewButton, &QToolButton::clicked, c.CompactViewButton,
                     [this] { CompactViewButtonClick(); });
}

bool TLayoutController::NormalView() const {
    return !gp_TemplateSettings || gp_TemplateSettings->ViewMode == 1;
}

// ---- Layout updates and bands ----

void TLayoutController::BeginLayoutUpdate() {
    ++m_LayoutUpdateCount;
}

void TLayoutController::EndLayoutUpdate() {
    if (m_LayoutUpdateCount > 0)
        --m_LayoutUpdateCount;
    if (m_LayoutUpdateCount == 0 && m_LayoutPending)
        RelayOut();
}

void TLayoutController::RelayOut() {
    LayoutPanels(m_Host.Window()->height(), m_Host.Window()->width());
}

void TLayoutController::GrowClientHeight(int d) {
    if (d == 0)
        return;
    QWidget *window = m_Host.Window();
    window->resize(window->width(), std::max(window->height() + d, 1));
    RelayOut();
}

TBandInput TLayoutController::BandInput(int clientHeight) const {
    const TPultraFormControls &c = m_Host.Controls();
    TBandInput in;
    in.ClientHeight = clientHeight;
    in.NormalView = NormalView();
    in.TrackResize = m_TrackResize;
    in.MenuBarHeight = Shown(c.MainMenuBar) ? c.MainMenuBar->sizeHint().height() : 0;
    in.ToolBarHeight = Shown(c.MainToolBar) ? c.MainToolBar->height() : 0;
    in.StatusBarHeight = Shown(c.StatusBar) ? c.StatusBar->height() : 0;
    in.CallDetailsVisible = Shown(c.CallDetailsPanel);
    in.CallDetailsHeight = gp_TemplateSettings ? gp_TemplateSettings->CallDetailsPanelHeight : 0;
    in.Splitter1Visible = Shown(c.Splitter1);
    in.Splitter2Visible = Shown(c.Splitter2);
    in.SplitterHeight = c.Splitter1->height();
    in.OperatorPanelVisible = Shown(c.SystemModePanel);
    in.OperatorPanelHeight = m_OperatorPanel.PanelHeight();
    in.HeldCallsBLFVisible = Shown(c.HeldCallsBLFPanel);
    in.HeldCallsBLFHeight = gp_TemplateSettings ? gp_TemplateSettings->HeldCallsBLFPanelHeight : 0;
    const TParkSlotPanel &parkSlots = m_ParkSlots;
    in.ParkSlotPanelShown = Shown(c.ParkSlotButtonPanel) && parkSlots.SlotCount() > 0;
    in.ParkSlotPanelHeight = parkSlots.PanelHeight();
    return in;
}

void TLayoutController::SetBandGeometry(QWidget *band, int top, int width, int height, int offset) {
    const QRect wanted(0, top - offset, width, std::max(height, 0));
    if (band->geometry() != wanted)
        band->setGeometry(wanted);
}

void TLayoutController::LayoutPanels(int clientHeight, int clientWidth) {
    m_ParkSlots.ComputeParkSlotGrid(clientWidth);
    m_OperatorPanel.ComputeModeGrid();
    if (m_LayoutUpdateCount > 0) {
        m_LayoutPending = true;
        return;
    }
    m_LayoutPending = false;
    if (m_InLayout || !gp_TemplateSettings)
        return;
    m_InLayout = true;
    TPultraFormControls &c = m_Host.Controls();
    if (NormalView()) {
        c.Splitter1->setVisible(Shown(c.SystemModePanel) || Shown(c.HeldCallsBLFPanel));
        c.Splitter2->setVisible(Shown(c.SystemModePanel) && Shown(c.HeldCallsBLFPanel));
    }
    const TBandInput in = BandInput(clientHeight);
    const TBandHeights heights = DistributeSpareHeight(in);
    gp_TemplateSettings->CallDetailsPanelHeight = heights.CallDetailsHeight;
    gp_TemplateSettings->HeldCallsBLFPanelHeight = heights.HeldCallsBLFHeight;

    // The bands below the menu and tool bars live in the central panel.
    const int offset = in.MenuBarHeight + in.ToolBarHeight;
    int top = offset;
    const auto place = [&](QWidget *band, int height) {
        if (!Shown(band))
            return;
        SetBandGeometry(band, top, clientWidth, height, offset);
        top += height;
    };
    place(c.CallDetailsPanel, heights.CallDetailsHeight);
    place(c.Splitter1, in.SplitterHeight);
    place(c.SystemModePanel, in.OperatorPanelHeight);
    place(c.Splitter2, in.SplitterHeight);
    place(c.HeldCallsBLFPanel, heights.HeldCallsBLFHeight);
    place(c.ParkSlotButtonPanel, in.ParkSlotPanelHeight);
    m_InLayout = false;
}

void TLayoutController::FormCanResize(int newWidth, int newHeight) {
    LayoutPanels(newHeight, newWidth);
    if (m_LayoutUpdateCount == 0 && gp_TemplateSettings) {
        const QRect frame = m_Host.Window()->geometry();
        gp_TemplateSettings->SetMainFormBounds(frame.left(), frame.top(), frame.width(), frame.height());
    }
}

// ---- Splitters ----

bool TLayoutController::Splitter1CanResize(int newHeight) {
    if (m_InLayout || !gp_TemplateSettings)
        return false;
    TPultraFormControls &c = m_Host.Controls();
    const int d = newHeight - gp_TemplateSettings->CallDetailsPanelHeight;
    const bool held = Shown(c.HeldCallsBLFPanel);
    // Without the lower panel the window grows instead, so only the call details' limit counts.
    const int heldHeight = held ? c.HeldCallsBLFPanel->height() : std::numeric_limits<int>::max() / 2;
    if (SplitterVerdict(d, c.CallDetailsPanel->height(), CallDetailsMinHeight, heldHeight,
                        HeldCallsBLFMinHeight) != TSplitterVerdict::Accepted)
        return false;
    gp_TemplateSettings->CallDetailsPanelHeight = newHeight;
    if (held) {
        gp_TemplateSettings->HeldCallsBLFPanelHeight -= d;
        RelayOut();
    } else {
        GrowClientHeight(d);
    }
    return true;
}

bool TLayoutController::Splitter2CanResize(int newHeight) {
    if (m_InLayout || !gp_TemplateSettings)
        return false;
    TPultraFormControls &c = m_Host.Controls();
    const int d = newHeight - c.SystemModePanel->height();
    if (SplitterVerdict(d, c.CallDetailsPanel->height(), CallDetailsMinHeight, c.HeldCallsBLFPanel->height(),
                        HeldCallsBLFMinHeight) != TSplitterVerdict::Accepted)
        return false;
    gp_TemplateSettings->CallDetailsPanelHeight += d;
    gp_TemplateSettings->HeldCallsBLFPanelHeight -= d;
    RelayOut();
    return true;
}

void TLayoutController::CallDetailsPanelResize() {
    if (!gp_TemplateSettings)
        return;
    TPultraFormControls &c = m_Host.Controls();
    const int width = LeftPanelWidth(c.CallDetailsPanel->width(), c.CallDetailsSplitter->width(),
                                     gp_TemplateSettings->CallDetailsPanelRatio);
    c.AsidePanel->setFixedWidth(std::clamp(width, 0, std::max(c.CallDetailsPanel->width(), 0)));
}

void TLayoutController::CallDetailsSplitterMoved() {
    if (!gp_TemplateSettings)
        return;
    TPultraFormControls &c = m_Host.Controls();
    const int aside = c.AsidePanel->maximumWidth();
    const int bside = c.CallDetailsPanel->width() - c.CallDetailsSplitter->width() - aside;
    gp_TemplateSettings->CallDetailsPanelRatio =
        PanelRatio(aside, aside + bside, gp_TemplateSettings->CallDetailsPanelRatio);
}

void TLayoutController::DragCallDetailsSplitter(int dx) {
    TPultraFormControls &c = m_Host.Controls();
    const int room = std::max(c.CallDetailsPanel->width() - c.CallDetailsSplitter->width(), 0);
    c.AsidePanel->setFixedWidth(std::clamp(c.AsidePanel->maximumWidth() + dx, 0, room));
    CallDetailsSplitterMoved();
}

void TLayoutController::HeldCallsBLFPanelResize() {
    if (!gp_TemplateSettings)
        return;
    TPultraFormControls &c = m_Host.Controls();
    if (Shown(c.HeldCallsPanel) && Shown(c.BLFPanel)) {
        const int width = LeftPanelWidth(c.HeldCallsBLFPanel->width(), c.HeldCallsBLFSplitter->width(),
                                         gp_TemplateSettings->HeldCallsBLFPanelRatio);
        c.HeldCallsPanel->setFixedWidth(std::clamp(width, 0, std::max(c.HeldCallsBLFPanel->width(), 0)));
    } else {
        UnfixWidth(c.HeldCallsPanel);
    }
}

void TLayoutController::HeldCallsBLFSplitterMoved() {
    if (!gp_TemplateSettings)
        return;
    TPultraFormControls &c = m_Host.Controls();
    gp_TemplateSettings->HeldCallsBLFPanelRatio = PanelRatio(
        c.HeldCallsPanel->maximumWidth(), c.HeldCallsBLFPanel->width() - c.HeldCallsBLFSplitter->width(),
        gp_TemplateSettings->HeldCallsBLFPanelRatio);
}

void TLayoutController::DragHeldCallsBLFSplitter(int dx) {
    TPultraFormControls &c = m_Host.Controls();
    if (!Shown(c.HeldCallsPanel) || !Shown(c.BLFPanel))
        return;
    const int room = std::max(c.HeldCallsBLFPanel->width() - c.HeldCallsBLFSplitter->width(), 0);
    c.HeldCallsPanel->setFixedWidth(std::clamp(c.HeldCallsPanel->maximumWidth() + dx, 0, room));
    HeldCallsBLFSplitterMoved();
}

// ---- Held calls and busy lamps ----

void TLayoutController::ArrangeHeldCallsBLFPanel() {
    if (!gp_TemplateSettings)
        return;
    TPultraFormControls &c = m_Host.Controls();
    const bool wasShown = Shown(c.HeldCallsBLFPanel);
    const bool normal = NormalView();
    const bool held = gp_TemplateSettings->HeldCalls && normal;
    const bool lamps = gp_TemplateSettings->BusyLampFields && BLFGroupCount() > 0 && normal;
    c.HeldCallsPanel->setVisible(held);
    c.BLFPanel->setVisible(lamps);
    c.HeldCallsBLFSplitter->setVisible(held && lamps);
    c.HeldCallsBLFPanel->setVisible(held || lamps);
    c.Splitter2->setVisible(held || lamps);
    HeldCallsBLFPanelResize();
    const bool shown = held || lamps;
    const int change = gp_TemplateSettings->HeldCallsBLFPanelHeight + c.Splitter2->height();
    if (!m_ApplyingSettings && wasShown != shown)
        GrowClientHeight(shown ? change : -change);
    else
        RelayOut();
}

void TLayoutController::ViewBLFClick() {
    if (gp_TemplateSettings)
        gp_TemplateSettings->BusyLampFields = m_Host.Controls().ViewBLF->isChecked();
    m_TrackResize = false;
    ArrangeHeldCallsBLFPanel();
    m_TrackResize = true;
}

void TLayoutController::ViewHeldCallsClick() {
    if (gp_TemplateSettings)
        gp_TemplateSettings->HeldCalls = m_Host.Controls().ViewHeldCalls->isChecked();
    m_TrackResize = false;
    ArrangeHeldCallsBLFPanel();
    m_TrackResize = true;
}

void TLayoutController::ViewParkSlotsClick() {
    m_ParkSlots.ViewParkSlotsClick(m_Host.Controls().ViewParkSlots->isChecked());
}

void TLayoutController::ViewToolBarClick() {
    const bool on = m_Host.Controls().ViewToolBar->isChecked();
    if (gp_TemplateSettings)
        gp_TemplateSettings->Toolbar = on;
    m_Host.Controls().MainToolBar->setVisible(on);
    RelayOut();
}

void TLayoutController::ViewNoviceModeClick() {
    if (gp_TemplateSettings)
        gp_TemplateSettings->NoviceMode = m_Host.Controls().ViewNoviceMode->isChecked();
}

// ---- Views ----

void TLayoutController::SetViewMenus(bool compact) {
    TPultraFormControls &c = m_Host.Controls();
    const bool admin = m_Session.AdminMode();
    const TShortCut switchKey = HotKey(1);
    SetMenuShortCut(compact ? c.NormalViewMenuItem : c.CompactViewMenuItem, switchKey);
    SetMenuShortCut(compact ? c.CompactViewMenuItem : c.NormalViewMenuItem, 0);
    c.NormalViewMenuItem->setEnabled(compact);
    c.NormalViewMenuItem->setChecked(!compact);
    c.CompactViewMenuItem->setEnabled(!compact);
    c.CompactViewMenuItem->setChecked(compact);
    c.CompactViewButton->setChecked(compact);
    if (compact) {
        for (QAction *item : {c.QueueModeMenuItem, c.KeyModeMenuItem, c.ViewBLF, c.ViewHeldCalls,
                              c.ViewParkSlots, c.ViewHistory})
            item->setEnabled(false);
        return;
    }
    for (QAction *item : {c.QueueModeMenuItem, c.KeyModeMenuItem, c.ViewParkSlots})
        item->setEnabled(admin);
    c.ViewHistory->setEnabled(true);
    c.ViewBLF->setEnabled(admin && !c.ViewHistory->isChecked());
    c.ViewHeldCalls->setEnabled(admin && !c.ViewHistory->isChecked());
}

void TLayoutController::ShowNormalView() {
    if (!gp_TemplateSettings)
        return;
    TPultraFormControls &c = m_Host.Controls();
    TTemplateSettings &s = *gp_TemplateSettings;
    BeginLayoutUpdate();
    m_TrackResize = false;
    c.SystemModePanel->setVisible(m_OperatorPanel.ComputeModeGrid() > 0);
    c.HeldCallsBLFPanel->setVisible(s.HeldCalls || (s.BusyLampFields && BLFGroupCount() > 0));
    c.ParkSlotButtonPanel->setVisible(s.ParkSlots && m_ParkSlots.SlotCount() > 0);
    s.MainFormHeight = s.NormalMainFormHeight;
    s.CallDetailsPanelHeight = s.NormalCallDetailsPanelHeight;
    m_TrackResize = true;
    m_Host.Window()->resize(m_Host.Window()->width(), s.MainFormHeight);
    SetViewMenus(false);
    if (TOnHold *held = m_Calls.GetHeldCallsFrame())
        FitListViewLastColumn(held->HeldCallsListView);
    EndLayoutUpdate();
}

void TLayoutController::ShowCompactView() {
    if (!gp_TemplateSettings)
        return;
    TPultraFormControls &c = m_Host.Controls();
    BeginLayoutUpdate();
    m_TrackResize = false;
    for (QWidget *band : {static_cast<QWidget *>(c.Splitter1), static_cast<QWidget *>(c.SystemModePanel),
                          static_cast<QWidget *>(c.Splitter2), static_cast<QWidget *>(c.HeldCallsBLFPanel),
                          static_cast<QWidget *>(c.ParkSlotButtonPanel)})
        band->hide();
    const TBandInput in = BandInput(m_Host.Window()->height());
    const int wanted = in.MenuBarHeight + in.ToolBarHeight +
                       (in.CallDetailsVisible ? in.CallDetailsHeight : 0) + in.StatusBarHeight;
    if (wanted < m_Host.Window()->height())
        m_Host.Window()->resize(m_Host.Window()->width(), wanted);
    m_TrackResize = true;
    SetViewMenus(true);
    EndLayoutUpdate();
}

void TLayoutController::CompactViewMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !gp_TemplateSettings) {
        SetViewMenus(!NormalView());
        return;
    }
    gp_TemplateSettings->ViewMode = 2;
    gp_TemplateSettings->NormalMainFormHeight = m_Host.Window()->height();
    gp_TemplateSettings->NormalCallDetailsPanelHeight = m_Host.Controls().CallDetailsPanel->height();
    ShowCompactView();
}

void TLayoutController::NormalViewMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !gp_TemplateSettings) {
        SetViewMenus(!NormalView());
        return;
    }
    gp_TemplateSettings->ViewMode = 1;
    ShowNormalView();
}

void TLayoutController::CompactViewButtonClick() {
    if (NormalView())
        CompactViewMenuItemClick();
    else
        NormalViewMenuItemClick();
}

void TLayoutController::ApplicationHotKeyKeyDown() {
    m_Closing.RestoreApplication();
}

// ---- Skin and fonts ----

void TLayoutController::ApplySkin() {
    TTemplateSettings *settings = gp_TemplateSettings;
    if (!settings)
        return;
    TPultraFormControls &c = m_Host.Controls();
    QFrame *const halves[] = {c.LeftQueueModePanel, c.RightQueueModePanel, c.LeftKeyModePanel,
                              c.RightKeyModePanel};
    if (!settings->IsCustomSkinUsable()) {
        for (QFrame *half : halves)
            half->setAutoFillBackground(false);
        m_Host.MainSkinData().Clear();
        const int height = settings->GetButtonHeight();
        for (QPushButton *button : c.QueueButton)
            button->setFixedHeight(height);
        for (QPushButton *button : c.ParkSlotButton)
            button->setFixedHeight(height);
    } else {
        const int colour = BGRFromColor(c.SearchItemsListView->palette().color(QPalette::Base));
        for (QFrame *half : halves)
            PaintPanelColor(half, colour);
        m_Host.MainSkinData().LoadFromFile(settings->CustomSkin);
        QString child = settings->CustomSkin;
        child.replace(QStringLiteral("MainFormSkin"), QStringLiteral("ChlidSkin"));
        if (QFileInfo(child).isFile())
            m_Host.ChildSkinData().LoadFromFile(child);
        else
            m_Host.ChildSkinData().LoadFromFile(settings->CustomSkin);
    }
    c.ParkSlotButtonPanel->setProperty("skinElement", QStringLiteral("bgpanel"));
    settings->ApplySkin(m_Host.Window(), &m_Host.MainSkinForm(), &m_Host.MainSkinData());
    // The two windows that outlive their showing follow the change either way.
    const bool custom = settings->IsCustomSkinUsable();
    if (TLoginForm *login = m_Session.LoginForm()) {
        if (custom)
            login->ApplyCustomSkin(&m_Host.ChildSkinData());
        else
            login->ApplyDefaultSkin();
    }
    ApplyConferenceRoomSkin(custom ? &m_Host.ChildSkinData() : nullptr);
}

void TLayoutController::ApplyFonts() {
    TTemplateSettings *settings = gp_TemplateSettings;
    if (!settings)
        return;
    TPultraFormControls &c = m_Host.Controls();
    QWidget *window = m_Host.Window();
    QFont font = window->font();
    font.setFamily(settings->FontName);
    window->setFont(font);
    QFont larger = font;
    if (larger.pointSizeF() > 0)
        larger.setPointSizeF(larger.pointSizeF() + 2);
    else
        larger.setPixelSize(larger.pixelSize() + 2);
    for (int i = 0; i < TQueueMode::MaxQueues; ++i) {
        c.QueueStatusBar[i]->setFont(larger);
        c.LongestWaitTime[i]->setFont(larger);
        c.QueueButton[i]->setFont(font);
    }
}

void TLayoutController::ApplyColours() {
    TPultraFormControls &c = m_Host.Controls();
    const bool system = gp_TemplateSettings && gp_TemplateSettings->UseSystemColors;
    QPalette memo = c.ScriptMemo->palette();
    memo.setColor(QPalette::Base,
                  QApplication::palette().color(system ? QPalette::Base : QPalette::ToolTipBase));
    c.ScriptMemo->setPalette(memo);
    const int count = gp_QueueMode ? std::min(gp_QueueMode->Count(), TQueueMode::MaxQueues) : 0;
    for (int i = 0; i < count; ++i) {
        const int colour = system ? BGRFromColor(QApplication::palette().color(QPalette::Button)) : 0x5E4444;
        PaintPanelColor(c.LongestWaitTime[i], colour);
        c.LongestWaitTime[i]->setFrameShape(system ? QFrame::Panel : QFrame::NoFrame);
        QPalette bar = c.QueueStatusBar[i]->palette();
        bar.setColor(QPalette::Base, ColorFromBGR(colour));
        c.QueueStatusBar[i]->setPalette(bar);
    }
    // The figures' colours are made to read on these backgrounds.
    m_OperatorPanel.UpdateAllQueueColours();
}

// ---- Applying a profile ----

void TLayoutController::ApplyLayoutSettings() {
    ApplyWindowSettings();
    if (TBLFManager *lamps = m_Lamps.data())
        lamps->SetBLFFont(m_Host.Window()->font());
}

void TLayoutController::ApplyWindowSettings() {
    TTemplateSettings *settings = gp_TemplateSettings;
    if (!settings)
        return;
    m_ApplyingSettings = true;
    TPultraFormControls &c = m_Host.Controls();
    const bool admin = m_Session.AdminMode();
    QWidget *window = m_Host.Window();
    // 1.
    for (QAction *item :
         {c.QueueModeMenuItem, c.KeyModeMenuItem, c.ViewBLF, c.ViewHeldCalls, c.ViewParkSlots})
        item->setEnabled(admin);
    // 2.
    const QRect bounds(settings->MainFormLeft, settings->MainFormTop, settings->MainFormWidth,
                       settings->MainFormHeight);
    if (window->geometry() != bounds)
        window->setGeometry(bounds);
    m_ParkSlots.TakeSavedGrid();
    // 3.
    ApplySkin();
    ApplyFonts();
    // 4.
    ApplyColours();
    // 5.
    (settings->Mode == 2 ? c.QueueModeMenuItem : c.KeyModeMenuItem)->setChecked(true);
    m_OperatorPanel.CreateLineControls();
    m_OperatorPanel.ArrangeOperatorPanel();
    m_OperatorPanel.RunLedTimer(settings->Mode == 1);
    // 6.
    c.ViewToolBar->setChecked(settings->Toolbar);
    c.MainToolBar->setVisible(settings->Toolbar);
    c.ViewNoviceMode->setChecked(settings->NoviceMode);
    if (settings->ViewMode == 2)
        ShowCompactView();
    else
        ShowNormalView();
    c.ViewHeldCalls->setChecked(settings->HeldCalls);
    c.ViewBLF->setChecked(settings->BusyLampFields);
    c.ViewParkSlots->setChecked(settings->ParkSlots);
    c.ViewHistory->setChecked(settings->ShowCallHistory);
    if (admin && settings->ViewMode != 2) {
        c.ViewBLF->setEnabled(!settings->ShowCallHistory);
        c.ViewHeldCalls->setEnabled(!settings->ShowCallHistory);
    }
    // 7.
    if (settings->ViewMode == 1) {
        ArrangeHeldCallsBLFPanel();
        m_DataFiles.RefreshBLFStatus();
        m_Calls.UpdateCallHistoryPanel();
    }
    // 8 to 10.
    RebuildPickupQueueMenu();
    MonitorQueues(!admin);
    RebuildPickupLineMenu();
    const bool queues = settings->Mode == 2;
    c.PickupQueueMenuItem->menuAction()->setVisible(queues);
    c.PickupQueueMenuItem->menuAction()->setEnabled(!c.PickupQueueMenuItem->actions().isEmpty());
    c.PickupLineMenuItem->menuAction()->setVisible(!queues);
    c.PickupLineMenuItem->menuAction()->setEnabled(!c.PickupLineMenuItem->actions().isEmpty());
    // 11.
    MonitorConferences(!admin);
    // 12.
    RebuildParkMenus(!admin);
    m_ParkSlots.ArrangeParkSlotButtons();
    // 13.
    m_SearchView->ApplyDirectorySettings();
    // 14.
    ApplyShortCuts();
    // 15.
    c.SearchEditBox->clear();
    m_SearchView->RefreshSearchView();
    m_Language->ReapplyLanguage();
    if (QTreeWidget *list = m_Calls.GetCallInfoListView())
        FitListViewLastColumn(list);
    m_Calls.UpdateCallDisplay();
    m_SearchView->RefreshUserPanel();
    if (Shown(c.DirectoryViewPanel))
        c.SearchEditBox->setFocus();
    m_ApplyingSettings = false;
}

void TLayoutController::RebuildPickupQueueMenu() {
    QMenu *menu = m_Host.Controls().PickupQueueMenuItem;
    menu->clear();
    const int count = gp_QueueMode ? std::min(gp_QueueMode->Count(), TQueueMode::MaxQueues) : 0;
    for (int i = 0; i < count; ++i) {
        QAction *item = menu->addAction(gp_QueueMode->GetQueueName(i));
        item->setData(i);
        SetMenuShortCut(item, GetKeyMapping()->GetQueueShortCut(i));
    }
}

void TLayoutController::MonitorQueues(bool monitor) {
    TTelephonyEngine *engine = m_Host.Engine();
    const int count = gp_QueueMode ? std::min(gp_QueueMode->Count(), TQueueMode::MaxQueues) : 0;
    if (monitor && engine && engine->Connected()) {
        for (int i = 0; i < count; ++i) {
            if (i == gp_QueueMode->RecallQueueIndex())
                continue;
            const QString name = gp_QueueMode->GetQueueName(i);
            if (!m_MonitoredQueues.contains(name) && engine->MonitorQueue(name, true))
                m_MonitoredQueues.append(name);
            if (TKorvo *korvo = gp_Korvo)
                korvo->TFTPUserDefine("HuntCallList:" + Utf8(name), "nasystemw/hunt_call_list", Utf8(name));
        }
    }
    for (int i = static_cast<int>(m_MonitoredQueues.size()) - 1; i >= 0; --i) {
        const QString name = m_MonitoredQueues[i];
        if (gp_QueueMode && gp_QueueMode->FindQueue(name) >= 0)
            continue;
        if (engine)
            engine->MonitorQueue(name, false);
        m_MonitoredQueues.removeAt(i);
    }
}

void TLayoutController::RebuildPickupLineMenu() {
    QMenu *menu = m_Host.Controls().PickupLineMenuItem;
    menu->clear();
    const int count = gp_KeyMode ? std::clamp(gp_KeyMode->LineCount, 0, TKeyMode::MaxLines) : 0;
    for (int i = 0; i < count; ++i) {
        QAction *item = menu->addAction(TranslateMessage(QStringLiteral("Line")) + QLatin1Char(' ') +
                                        QString::number(i + 1));
        item->setData(i);
        SetMenuShortCut(item, GetKeyMapping()->GetLineShortCut(i));
    }
}

void TLayoutController::MonitorConferences(bool monitor) {
    TTelephonyEngine *engine = m_Host.Engine();
    TConferencing *rooms = ConferencingSettings();
    for (int room = 0; room < TConferencing::RoomCount; ++room) {
        const QString name = rooms->GetRoomName(room);
        if (name.isEmpty()) {
            ResetConferenceRoom(room);
            continue;
        }
        if (!monitor || !engine || !engine->Connected() || m_MonitoredConferences.contains(name))
            continue;
        if (!engine->MonitorConference(name, true))
            continue;
        m_MonitoredConferences.append(name);
        ResetConferenceRoom(room);
        if (TKorvo *korvo = gp_Korvo)
            korvo->TFTPUserDefine("ConfMemberList:" + std::to_string(room), "nasystemw/conf_member_list",
                                  Utf8(name));
    }
    for (int i = static_cast<int>(m_MonitoredConferences.size()) - 1; i >= 0; --i) {
        const QString name = m_MonitoredConferences[i];
        if (rooms->FindRoom(name) >= 0)
            continue;
        if (engine)
            engine->MonitorConference(name, false);
        m_MonitoredConferences.removeAt(i);
    }
}

void TLayoutController::RebuildParkMenus(bool monitor) {
    TPultraFormControls &c = m_Host.Controls();
    TTelephonyEngine *engine = m_Host.Engine();
    TParkSlot *parkSlots = gp_ParkSlot;
    const int count = m_ParkSlots.SlotCount();
    c.ParkMenuItem->clear();
    c.UnparkMenuItem->clear();
    c.ParkMenuItem->menuAction()->setEnabled(parkSlots && parkSlots->GetFreeSlotCount() > 0);
    c.UnparkMenuItem->menuAction()->setEnabled(parkSlots && parkSlots->GetParkedSlotCount() > 0);
    for (int i = 0; i < count; ++i) {
        const QString caption =
            TranslateMessage(QStringLiteral("Park Slot")) + QLatin1Char(' ') + parkSlots->GetSlotID(i);
        const TShortCut shortCut = GetKeyMapping()->GetParkSlotShortCut(i);
        QAction *park = c.ParkMenuItem->addAction(caption);
        park->setData(i);
        SetMenuShortCut(park, shortCut);
        park->setVisible(parkSlots->IsSlotFree(i));
        QAction *unpark = c.UnparkMenuItem->addAction(caption);
        unpark->setData(i);
        SetMenuShortCut(unpark, shortCut);
        unpark->setVisible(parkSlots->IsSlotParked(i));
    }
    if (monitor && engine && engine->Connected()) {
        for (int i = 0; i < count; ++i) {
            const QString id = parkSlots->GetSlotID(i);
            if (!m_MonitoredParkSlots.contains(id) && engine->MonitorParkSlot(id, true))
                m_MonitoredParkSlots.append(id);
        }
    }
    for (int i = static_cast<int>(m_MonitoredParkSlots.size()) - 1; i >= 0; --i) {
        const QString id = m_MonitoredParkSlots[i];
        if (parkSlots && parkSlots->FindSlot(id) >= 0 && parkSlots->FindSlot(id) < count)
            continue;
        if (engine)
            engine->MonitorParkSlot(id, false);
        m_MonitoredParkSlots.removeAt(i);
    }
}

void TLayoutController::ApplyShortCuts() {
    TPultraFormControls &c = m_Host.Controls();
    if (auto *hotKey = qobject_cast<QShortcut *>(m_HotKey))
        hotKey->setKey(ShortCutToKeySequence(HotKey(0)));
    const TShortCut switchKey = HotKey(1);
    SetMenuShortCut(NormalView() ? c.CompactViewMenuItem : c.NormalViewMenuItem, switchKey);
    SetMenuShortCut(NormalView() ? c.NormalViewMenuItem : c.CompactViewMenuItem, 0);
    SetMenuShortCut(c.HelpContents, KeySequenceToShortCut(QKeySequence(Qt::Key_F1)));
    const std::pair<QAction *, const char *> items[] = {
        {c.AlternateCallsMenuItem, "Alternate Calls"},
        {c.AnnotateCallMenuItem, "Annotate Call"},
        {c.AnswerCallMenuItem, "Answer Call"},
        {c.MakeCallMenuItem, "Make New Call"},
        {c.HangupMenuItem, "Hang Up"},
        {c.HoldCallMenuItem, "Hold Call"},
        {c.HoldAutoAnswerMenuItem, "Hold and Auto-Answer Next"},
        {c.HoldAgainstMenuItem, "Hold Against"},
        {c.IntrudeMenuItem, "Intrude"},
        {c.PageMenuItem, "Page"},
        {c.ReclaimCallMenuItem, "Reclaim Call"},
        {c.RecordCallMenuItem, "Record Call"},
        {c.TransferCallMenuItem, "Transfer Call"},
        {c.TransferCompleteMenuItem, "Transfer Complete"},
        {c.ReattemptTransferMenuItem, "Reattempt Transfer"},
        {c.VMTransferMenuItem, "Transfer to Voice Mail"},
        {c.AddToConfMenuItem, "Add to Conference"},
        {c.AddToConfRoom1MenuItem, "Add to Conference Room 1"},
        {c.AddToConfRoom2MenuItem, "Add to Conference Room 2"},
        {c.ConferenceCallMenuItem, "Conference with Held Calls"},
        {c.DirectorySearchMenuItem, "New Directory Search"},
        {c.GroupNewSearchMenuItem, "New Directory Search"},
        {c.UserNewSearchMenuItem, "New Directory Search"},
        {c.DirEntryNewSearchMenuItem, "New Directory Search"},
        {c.DirectoryCallMenuItem, "Call Selected Directory Entry"},
        {c.UserCallMenuItem, "Call Selected Directory Entry"},
        {c.DirEntryCallMenuItem, "Call Selected Directory Entry"},
        {c.DirectoryProperties, "Display Properties of Selected Entry"},
        {c.GroupPropertiesMenuItem, "Display Properties of Selected Entry"},
        {c.UserPropertiesMenuItem, "Display Properties of Selected Entry"},
        {c.DirEntryPropertiesMenuItem, "Display Properties of Selected Entry"},
        {c.ItemDetailsMenuItem, "Display Search-item details of Selected Entry"},
        {c.DirectorySendMailMenuItem, "Send Email to Selected User"},
        {c.DirEntrySendMailMenuItem, "Send Email to Selected User"},
        {c.ToolsSendMail, "Send Email to Selected User"},
        {c.SendMessageMenuItem, "Send Message to Selected User"},
        {c.DirectorySendMessageMenuItem, "Send Message to Selected User"},
        {c.UserSendMessageMenuItem, "Send Message to Selected User"},
        {c.SendInstantMessage, "Send Instant Message to Selected User"},
        {c.UserSendInstantMessage, "Send Instant Message to Selected User"},
        {c.DirectoryViewMenuItem, "Directory View"},
        {c.ConferenceViewMenuItem, "Conference View"},
        {c.ShowUsersMenuItem, "Show/Hide User Entries"},
        {c.ShowGroupsMenuItem, "Show/Hide Group Entries"},
        {c.ShowDirectoryEntriesMenuItem, "Show/Hide Directory Entries"},
        {c.DialPadMenuItem, "Dial Pad"},
        {c.ConferenceRoom1MenuItem, "Conference Room 1"},
        {c.ConferenceRoom2MenuItem, "Conference Room 2"},
        {c.ToolsDoorRelease1, "Release Door 1"},
        {c.ToolsDoorRelease2, "Release Door 2"},
        {c.CallVoiceMailMenuItem, "Call Voice Mail"},
    };
    for (const auto &[item, action] : items)
        SetMenuShortCut(item, ActionShortCut(QString::fromLatin1(action)));
    if (TOnHold *held = m_Calls.GetHeldCallsFrame()) {
        const std::pair<QAction *, const char *> heldItems[] = {
            {held->ConferenceHeldCallsMenuItem, "Conference with Held Calls"},
            {held->AnswerHeldCallMenuItem, "Answer Held Call"},
            {held->AnswerLongestMenuItem, "Answer the Call On Hold for the Longest Time"},
            {held->TransferHeldCallMenuItem, "Transfer Held Call"},
        };
        for (const auto &[item, action] : heldItems)
            SetMenuShortCut(item, ActionShortCut(QString::fromLatin1(action)));
    }
    if (TBLFManager *lamps = m_Lamps.data()) {
        const std::pair<QAction *, const char *> lampItems[] = {
            {lamps->BLFCallMenuItem, "Call Selected BLF Group Member"},
            {lamps->BLFLargeIconViewMenuItem, "BLF Large Icon View"},
            {lamps->BLFSmallIconViewMenuItem, "BLF Small Icon View"},
            {lamps->BLFListViewMenuItem, "BLF List View"},
            {lamps->BLFDetailsViewMenuItem, "BLF Details View"},
            {lamps->ByNameMenuItem, "Arrange BLF Icons by Name"},
            {lamps->ByNumberMenuItem, "Arrange BLF Icons by Number"},
            {lamps->ByStatusMenuItem, "Arrange BLF Icons by Status"},
            {lamps->BLFHorizontalIconsMenuItem, "Arrange BLF Icons Horizontally"},
            {lamps->BLFVerticalIconsMenuItem, "Arrange BLF Icons Vertically"},
            {lamps->NewBLFGroupMenuItem, "Create New BLF Group"},
            {lamps->NewSpeedDialMenuItem, "Create New BLF Group Member"},
            {lamps->BLFPropertiesMenuItem, "Edit BLF Group/BLF Group Member Properties"},
        };
        for (const auto &[item, action] : lampItems)
            SetMenuShortCut(item, ActionShortCut(QString::fromLatin1(action)));
    }
}

void TLayoutController::ForgetMonitoring() {
    m_MonitoredQueues.clear();
    m_MonitoredParkSlots.clear();
    m_MonitoredConferences.clear();
}

// ---- The call display's window steps ----

void TLayoutController::ThrottledRepaint() {
    const QDateTime now = QDateTime::currentDateTime();
    if (m_LastRepaint.isValid() && !RepaintDue(m_LastRepaint.toMSecsSinceEpoch(), now.toMSecsSinceEpoch()))
        return;
    m_LastRepaint = now;
    m_Host.Window()->update();
}

void TLayoutController::UpdateAppSize() {
    if (!gp_TemplateSettings || !gp_TemplateSettings->PopPultra || !gp_CallList)
        return;
    TCall *incoming = gp_CallList->FindIncomingCall();
    if (!incoming || incoming != m_Calls.GetCurrentCall())
        return;
    QWidget *window = m_Host.Window();
    window->show();
    m_Closing.RestoreApplication();
    window->raise();
    window->activateWindow();
}
