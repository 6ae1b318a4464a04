/*
 * Keeps the main window's bands stacked under the menu and tool bars and carries a saved profile
 * into the window. User actions and resize events change gp_TemplateSettings or widget visibility;
 * LayoutPanels then reads both through BandInput, has DistributeSpareHeight share out the height,
 * writes the results back to the settings and places the bands. BeginLayoutUpdate and
 * EndLayoutUpdate bracket larger changes so that the layout waits until the outermost one ends.
 * ApplyLayoutSettings runs the whole sequence for a profile, from skin and fonts to menus, short
 * cuts and the lists of what the telephony engine is asked to monitor.
 */
#include "console/mainform/layout/LayoutController.h"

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
#include "console/mainform/datafiles/DataFileRouter.h"
#include "console/mainform/directoryview/DirectoryView.h"
#include "console/mainform/layout/ToolBarOverflow.h"
#include "console/mainform/operatorpanel/OperatorPanel.h"
#include "console/mainform/operatorpanel/OperatorPanelRules.h"
#include "console/mainform/parkslots/ParkSlotPanel.h"
#include "console/mainform/parkslots/ParkSlotRules.h"
#include "console/mainform/session/SessionController.h"
#include "console/people/BLFMgrFrame.h"
#include "console/settings/KeyMode.h"
#include "console/settings/Keymapping.h"
#include "console/settings/Login.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Colors.h"
#include "console/widgets/Listviewutil.h"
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

// The telephony interface is given UTF-8 byte strings, so queue and room names pass through here
// before they are sent.
std::string Utf8(const QString &text) {
    return text.toUtf8().toStdString();
}

// Tests isHidden rather than isVisible, so a band counts as shown while its window has not
// appeared yet or is minimised. Layout can thus be worked out before the first show. A null widget
// counts as not shown.
bool Shown(const QWidget *widget) {
    return widget && !widget->isHidden();
}

// Hands the events of one widget to a function; the function's result is the filter's.
class TWatch : public QObject {
public:
    using THandler = std::function<bool(QEvent *)>;
    // The watched widget is the parent and so owns the filter, which lives exactly as long as the
    // widget does. Whatever the handler captures must stay valid for that time.
    TWatch(QWidget *widget, THandler handler) : QObject(widget), m_Handler(std::move(handler)) {
        widget->installEventFilter(this);
    }
    // Returning true ends the event here; false lets the widget handle it as usual. The resize
    // handlers in the constructor return false for that reason.
    bool eventFilter(QObject *, QEvent *event) override { return m_Handler(event); }

private:
    THandler m_Handler;
};

// A splitter frame as a drag handle: each move offers its distance since the last one taken.
void MakeDragHandle(QWidget *splitter, bool vertical, std::function<bool(int)> drag) {
    // "vertical" describes the bar itself: a vertical bar is dragged left and right and measures
    // x, a horizontal one measures y.
    splitter->setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    // The position is shared because the handler's captures are constant copies; the pointer lets
    // one call leave the position for the next.
    auto last = std::make_shared<int>(0);
    new TWatch(splitter, [=](QEvent *event) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Global coordinates are needed because the splitter itself moves during the drag,
            // which would shift positions measured relative to it.
            const QPoint p = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            *last = vertical ? p.x() : p.y();
            return true;
        }
        // A move event carries no single button, so the held buttons are tested instead.
        if (event->type() == QEvent::MouseMove &&
            (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
            const QPoint p = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            const int now = vertical ? p.x() : p.y();
            // The mark moves on only when the drag was accepted, so refused distance adds up.
            // Pressed at 300, a move to 310 offers 10; if that is refused, a move to 320 offers 20
            // and not 10.
            if (now != *last && drag(now - *last))
                *last = now;
            return true;
        }
        return false;
    });
}

// Undoes setFixedWidth, which pins both the minimum and the maximum, so the parent's layout may
// size the widget again.
void UnfixWidth(QWidget *widget) {
    widget->setMinimumWidth(0);
    widget->setMaximumWidth(QWIDGETSIZE_MAX);
}

// The current short cut of a key-mapping action by its description; 0 when none has it.
TShortCut ActionShortCut(const QString &description) {
    const TKeyMapping *mapping = GetKeyMapping();
    // Categories are searched in order and the first hit wins, whether the text equals an item's
    // Description or its KeyName.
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

// Index 0 is the key that restores the window and index 1 the key that switches views. An index
// past the end gives 0, meaning no key.
TShortCut HotKey(int index) {
    const TKeyMappingItem *items = nullptr;
    int count = 0;
    GetKeyMapping()->GetCategory(TKeyMapping::ApplicationHotKeys, items, count);
    return index < count ? items[index].CurrentShortCut : 0;
}

} // namespace

// The order matters at the start: the central panel's own layout goes first, or it would move the
// bands back after LayoutPanels had placed them. The watchers and drag handles stay in force for
// the life of their widgets.
TLayoutController::TLayoutController(TLayoutHost &host, const TLayoutControls &ui,
                                     const TSessionController &session, TClosingController &closing,
                                     TDataFileRouter &dataFiles, TCallPresenter &calls,
                                     TParkSlotPanel &parkSlots, TOperatorPanel &operatorPanel)
    : m_Host(host), m_Ui(ui), m_Session(session), m_Closing(closing), m_DataFiles(dataFiles), m_Calls(calls),
      m_ParkSlots(parkSlots), m_OperatorPanel(operatorPanel) {
    // The bands are placed by LayoutPanels, not by a layout.
    delete m_Ui.BorderPanel->layout();
    m_Ui.CompactViewButton->setCheckable(true);
    // Qt sends the resize event after the geometry has changed, so width and height read here are
    // already the new ones.
    new TWatch(m_Host.Window(), [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            FormCanResize(m_Host.Window()->width(), m_Host.Window()->height());
        return false;
    });
    // The central panel can change size without the window doing so, for example when a bar around
    // it comes or goes, and the bands have to follow.
    new TWatch(m_Ui.BorderPanel, [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            RelayOut();
        return false;
    });
    // Widths inside this band follow a saved ratio, so each change of the band's width has to work
    // out the left part again.
    new TWatch(m_Ui.CallDetailsPanel, [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            CallDetailsPanelResize();
        return false;
    });
    new TWatch(m_Ui.HeldCallsBLFPanel, [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            HeldCallsBLFPanelResize();
        return false;
    });
    // The drag is measured from the saved height, which LayoutPanels keeps equal to the height it
    // last gave the panel.
    MakeDragHandle(m_Ui.Splitter1, false, [this](int d) {
        return gp_TemplateSettings && Splitter1CanResize(gp_TemplateSettings->CallDetailsPanelHeight + d);
    });
    // The operator panel's height is only a reference here: Splitter2CanResize subtracts it again
    // and is left with the distance d.
    MakeDragHandle(m_Ui.Splitter2, false,
                   [this](int d) { return Splitter2CanResize(m_Ui.SystemModePanel->height() + d); });
    // Side-to-side drags are clamped instead of refused, so they report true and the handle's mark
    // follows the pointer at each move.
    MakeDragHandle(m_Ui.CallDetailsSplitter, true, [this](int d) {
        DragCallDetailsSplitter(d);
        return true;
    });
    MakeDragHandle(m_Ui.HeldCallsBLFSplitter, true, [this](int d) {
        DragHeldCallsBLFSplitter(d);
        return true;
    });
    BindHandlers();
    ListHiddenToolButtonsInOverflow(m_Ui.MainToolBar);
    // Below this the call information cuts its texts and the bands have no room left.
    m_Host.Window()->setMinimumSize(MinimumWindowWidth, MinimumWindowHeight);
    // No key is set yet; ApplyShortCuts gives it one from the key mapping. The application context
    // lets it work from the program's other windows too, not just this one.
    auto *hotKey = new QShortcut(m_Host.Window());
    hotKey->setContext(Qt::ApplicationShortcut);
    QObject::connect(hotKey, &QShortcut::activated, hotKey, [this] { ApplicationHotKeyKeyDown(); });
    m_HotKey = hotKey;
}

TLayoutController::~TLayoutController() = default;

void TLayoutController::SetBLFManager(TBLFManager *lamps) {
    m_Lamps = lamps;
}

// Without a lamp manager there are zero groups, which keeps the lamp panel hidden in
// ArrangeHeldCallsBLFPanel and ShowNormalView.
int TLayoutController::BLFGroupCount() const {
    return m_Lamps ? m_Lamps->GetBLFGroupCount() : 0;
}

void TLayoutController::BindHandlers() {
    // The triggered signal comes after a checkable action has changed its tick, so handlers read
    // the new state with isChecked. Setting a tick from code does not emit it, which lets
    // ApplyWindowSettings set the ticks without running these handlers.
    const auto bind = [](QAction *item, std::function<void()> handler) {
        QObject::connect(item, &QAction::triggered, item, [handler = std::move(handler)] { handler(); });
    };
    bind(m_Ui.ViewToolBar, [this] { ViewToolBarClick(); });
    bind(m_Ui.ViewBLF, [this] { ViewBLFClick(); });
    bind(m_Ui.ViewHeldCalls, [this] { ViewHeldCallsClick(); });
    bind(m_Ui.ViewParkSlots, [this] { ViewParkSlotsClick(); });
    bind(m_Ui.ViewNoviceMode, [this] { ViewNoviceModeClick(); });
    bind(m_Ui.NormalViewMenuItem, [this] { NormalViewMenuItemClick(); });
    bind(m_Ui.CompactViewMenuItem, [this] { CompactViewMenuItemClick(); });
    // The button flips its own tick on a click. The handler goes by the saved view mode instead,
    // and SetViewMenus then sets the tick to match the view really shown.
    QObject::connect(m_Ui.CompactViewButton, &QToolButton::clicked, m_Ui.CompactViewButton,
                     [this] { CompactViewButtonClick(); });
}

// Missing settings count as the normal view; with settings, any mode other than 1 counts as
// compact.
bool TLayoutController::NormalView() const {
    return !gp_TemplateSettings || gp_TemplateSettings->ViewMode == 1;
}

// ---- Layout updates and bands ----

void TLayoutController::BeginLayoutUpdate() {
    // Calls may nest. While the count is above zero LayoutPanels only notes that a layout is
    // wanted, so each call needs its own EndLayoutUpdate.
    ++m_LayoutUpdateCount;
}

void TLayoutController::EndLayoutUpdate() {
    // A surplus call leaves the count at zero instead of driving it negative, where later updates
    // would no longer be held back.
    if (m_LayoutUpdateCount > 0)
        --m_LayoutUpdateCount;
    // However many layouts were asked for meanwhile, a single one runs, with the size the window
    // has now. If none was asked for, nothing runs.
    if (m_LayoutUpdateCount == 0 && m_LayoutPending)
        RelayOut();
}

void TLayoutController::RelayOut() {
    // Mind the order of the arguments: LayoutPanels takes the height first, while FormCanResize
    // takes the width first.
    LayoutPanels(m_Host.Window()->height(), m_Host.Window()->width());
}

// A positive d makes the window taller and a negative one shorter; the width stays.
void TLayoutController::GrowClientHeight(int d) {
    if (d == 0)
        return;
    QWidget *window = m_Host.Window();
    window->resize(window->width(), std::max(window->height() + d, 1));
    // The resize may bring no event at once, for instance when the window is hidden or already at
    // its minimum height, so the bands are placed here in any case.
    RelayOut();
}

// Collects everything the height sharing depends on, so that DistributeSpareHeight needs no
// widgets. Bars that are not shown count as zero high.
TBandInput TLayoutController::BandInput(int clientHeight) const {
    TBandInput in;
    in.ClientHeight = clientHeight;
    in.NormalView = NormalView();
    in.TrackResize = m_TrackResize;
    // The menu bar is measured by its size hint, whereas the tool bar and status bar count with
    // their present height.
    in.MenuBarHeight = Shown(m_Ui.MainMenuBar) ? m_Ui.MainMenuBar->sizeHint().height() : 0;
    in.ToolBarHeight = Shown(m_Ui.MainToolBar) ? m_Ui.MainToolBar->height() : 0;
    in.StatusBarHeight = Shown(m_Ui.StatusBar) ? m_Ui.StatusBar->height() : 0;
    in.CallDetailsVisible = Shown(m_Ui.CallDetailsPanel);
    // The two adjustable heights come from the settings, not from the widgets, because a drag or a
    // change of view writes the settings first and lays out afterwards.
    in.CallDetailsHeight = gp_TemplateSettings ? gp_TemplateSettings->CallDetailsPanelHeight : 0;
    in.Splitter1Visible = Shown(m_Ui.Splitter1);
    in.Splitter2Visible = Shown(m_Ui.Splitter2);
    // Splitter1's height stands for both splitters.
    in.SplitterHeight = m_Ui.Splitter1->height();
    in.OperatorPanelVisible = Shown(m_Ui.SystemModePanel);
    in.OperatorPanelHeight = m_OperatorPanel.PanelHeight();
    in.HeldCallsBLFVisible = Shown(m_Ui.HeldCallsBLFPanel);
    in.HeldCallsBLFHeight = gp_TemplateSettings ? gp_TemplateSettings->HeldCallsBLFPanelHeight : 0;
    const TParkSlotPanel &parkSlots = m_ParkSlots;
    // A park-slot panel without slots takes no room, even if its widget is not hidden.
    in.ParkSlotPanelShown = Shown(m_Ui.ParkSlotButtonPanel) && parkSlots.SlotCount() > 0;
    in.ParkSlotPanelHeight = parkSlots.PanelHeight();
    return in;
}

void TLayoutController::SetBandGeometry(QWidget *band, int top, int width, int height, int offset) {
    // "top" counts from the window's top edge, but the bands are children of the central panel, so
    // the menu and tool bars are taken off. With bars of 24 and 40 the offset is 64, and a band at
    // 264 gets y = 200.
    const QRect wanted(0, top - offset, width, std::max(height, 0));
    if (band->geometry() != wanted)
        band->setGeometry(wanted);
}

void TLayoutController::LayoutPanels(int clientHeight, int clientWidth) {
    // Both grids are worked out before BandInput asks the panels for their heights, and also when
    // the layout itself is put off below.
    m_ParkSlots.ComputeParkSlotGrid(clientWidth);
    m_OperatorPanel.ComputeModeGrid();
    // The size passed in is not kept; EndLayoutUpdate takes the window's size afresh when it runs
    // the layout.
    if (m_LayoutUpdateCount > 0) {
        m_LayoutPending = true;
        return;
    }
    m_LayoutPending = false;
    // Placing bands resizes them, and the watchers may call back into this method. The flag stops
    // that recursion, and the splitters refuse to move while it is set.
    if (m_InLayout || !gp_TemplateSettings)
        return;
    m_InLayout = true;
    if (NormalView()) {
        // Splitter1 is needed when something lies below the call details, Splitter2 only between
        // two panels that are both shown. The compact view is left out because ShowCompactView has
        // hidden both. This has to come before BandInput, which counts shown splitters.
        m_Ui.Splitter1->setVisible(Shown(m_Ui.SystemModePanel) || Shown(m_Ui.HeldCallsBLFPanel));
        m_Ui.Splitter2->setVisible(Shown(m_Ui.SystemModePanel) && Shown(m_Ui.HeldCallsBLFPanel));
    }
    const TBandInput in = BandInput(clientHeight);
    const TBandHeights heights = DistributeSpareHeight(in);
    // Writing the results back makes the settings match the screen, so the next drag or layout
    // starts from the heights really given.
    gp_TemplateSettings->CallDetailsPanelHeight = heights.CallDetailsHeight;
    gp_TemplateSettings->HeldCallsBLFPanelHeight = heights.HeldCallsBLFHeight;

    // The bands below the menu and tool bars live in the central panel.
    const int offset = in.MenuBarHeight + in.ToolBarHeight;
    int top = offset;
    // Bands are placed from top to bottom, each starting where the one before ended. A hidden band
    // adds nothing, so the next closes the gap.
    const auto place = [&](QWidget *band, int height) {
        if (!Shown(band))
            return;
        SetBandGeometry(band, top, clientWidth, height, offset);
        top += height;
    };
    place(m_Ui.CallDetailsPanel, heights.CallDetailsHeight);
    place(m_Ui.Splitter1, in.SplitterHeight);
    place(m_Ui.SystemModePanel, in.OperatorPanelHeight);
    place(m_Ui.Splitter2, in.SplitterHeight);
    place(m_Ui.HeldCallsBLFPanel, heights.HeldCallsBLFHeight);
    place(m_Ui.ParkSlotButtonPanel, in.ParkSlotPanelHeight);
    m_InLayout = false;
}

void TLayoutController::FormCanResize(int newWidth, int newHeight) {
    LayoutPanels(newHeight, newWidth);
    // Sizes that pass by during an open layout update, such as those of a change of view, are not
    // stored as the window's saved bounds.
    if (m_LayoutUpdateCount == 0 && gp_TemplateSettings) {
        // This is the geometry without the window frame, the same measure ApplyWindowSettings
        // hands to setGeometry, so position and size survive a save and a load.
        const QRect frame = m_Host.Window()->geometry();
        gp_TemplateSettings->SetMainFormBounds(frame.left(), frame.top(), frame.width(), frame.height());
    }
}

// ---- Splitters ----

bool TLayoutController::Splitter1CanResize(int newHeight) {
    if (m_InLayout || !gp_TemplateSettings)
        return false;
    // Only the change d is shared out. With the call details at 200 and the held calls at 300, a
    // new height of 230 gives d = 30 and, if accepted, 230 and 270.
    const int d = newHeight - gp_TemplateSettings->CallDetailsPanelHeight;
    const bool held = Shown(m_Ui.HeldCallsBLFPanel);
    // Without the lower panel the window grows instead, so only the call details' limit counts.
    const int heldHeight = held ? m_Ui.HeldCallsBLFPanel->height() : std::numeric_limits<int>::max() / 2;
    if (SplitterVerdict(d, m_Ui.CallDetailsPanel->height(), CallDetailsMinHeight, heldHeight,
                        HeldCallsBLFMinHeight) != TSplitterVerdict::Accepted)
        return false;
    gp_TemplateSettings->CallDetailsPanelHeight = newHeight;
    // With a lower panel the two heights trade off and the window keeps its size. Without one
    // there is nothing to take from, so the window itself changes by d.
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
    // The operator panel keeps its height and slides along with the splitter, so what changes is
    // the call details above and the held calls below. From a panel of 150, a new height of 170
    // gives d = 20: 20 more above, 20 less below.
    const int d = newHeight - m_Ui.SystemModePanel->height();
    // Checked against the heights on screen and both minimums before anything is stored, so a
    // refused drag leaves the settings as they were.
    if (SplitterVerdict(d, m_Ui.CallDetailsPanel->height(), CallDetailsMinHeight,
                        m_Ui.HeldCallsBLFPanel->height(),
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
    // Turns the saved ratio back into a width for the left part; CallDetailsSplitterMoved goes the
    // other way.
    const int width = LeftPanelWidth(m_Ui.CallDetailsPanel->width(), m_Ui.CallDetailsSplitter->width(),
                                     gp_TemplateSettings->CallDetailsPanelRatio);
    // The inner max keeps the upper bound from falling below zero, which std::clamp requires. The
    // fixed width leaves the rest of the band to the right part.
    m_Ui.AsidePanel->setFixedWidth(std::clamp(width, 0, std::max(m_Ui.CallDetailsPanel->width(), 0)));
}

void TLayoutController::CallDetailsSplitterMoved() {
    if (!gp_TemplateSettings)
        return;
    // maximumWidth holds the value setFixedWidth has just set, while width may still be the old
    // one until the layout has run.
    const int aside = m_Ui.AsidePanel->maximumWidth();
    // The splitter belongs to neither part. In a band of 805 with a splitter of 5 and a left part
    // of 300, the right part is 500, and PanelRatio is given 300 out of 800.
    const int bside = m_Ui.CallDetailsPanel->width() - m_Ui.CallDetailsSplitter->width() - aside;
    gp_TemplateSettings->CallDetailsPanelRatio =
        PanelRatio(aside, aside + bside, gp_TemplateSettings->CallDetailsPanelRatio);
}

void TLayoutController::DragCallDetailsSplitter(int dx) {
    // Room is what both parts share. With a room of 800 and a left part of 790, a drag of 30 stops
    // at 800.
    const int room = std::max(m_Ui.CallDetailsPanel->width() - m_Ui.CallDetailsSplitter->width(), 0);
    m_Ui.AsidePanel->setFixedWidth(std::clamp(m_Ui.AsidePanel->maximumWidth() + dx, 0, room));
    CallDetailsSplitterMoved();
}

void TLayoutController::HeldCallsBLFPanelResize() {
    if (!gp_TemplateSettings)
        return;
    // The ratio matters only while both panels are side by side. With one of them hidden the fixed
    // width is lifted, or held calls shown alone would keep their old narrow width.
    if (Shown(m_Ui.HeldCallsPanel) && Shown(m_Ui.BLFPanel)) {
        const int width = LeftPanelWidth(m_Ui.HeldCallsBLFPanel->width(), m_Ui.HeldCallsBLFSplitter->width(),
                                         gp_TemplateSettings->HeldCallsBLFPanelRatio);
        m_Ui.HeldCallsPanel->setFixedWidth(
            std::clamp(width, 0, std::max(m_Ui.HeldCallsBLFPanel->width(), 0)));
    } else {
        UnfixWidth(m_Ui.HeldCallsPanel);
    }
}

void TLayoutController::HeldCallsBLFSplitterMoved() {
    if (!gp_TemplateSettings)
        return;
    // Relies on the held calls having a fixed width: once UnfixWidth has run, the maximum is Qt's
    // largest size and no ratio could be drawn from it. DragHeldCallsBLFSplitter makes sure of
    // this before calling.
    gp_TemplateSettings->HeldCallsBLFPanelRatio =
        PanelRatio(m_Ui.HeldCallsPanel->maximumWidth(),
                   m_Ui.HeldCallsBLFPanel->width() - m_Ui.HeldCallsBLFSplitter->width(),
                   gp_TemplateSettings->HeldCallsBLFPanelRatio);
}

void TLayoutController::DragHeldCallsBLFSplitter(int dx) {
    // With one panel hidden there is no boundary to drag, and the saved ratio must stay as it is
    // for when both come back.
    if (!Shown(m_Ui.HeldCallsPanel) || !Shown(m_Ui.BLFPanel))
        return;
    const int room = std::max(m_Ui.HeldCallsBLFPanel->width() - m_Ui.HeldCallsBLFSplitter->width(), 0);
    m_Ui.HeldCallsPanel->setFixedWidth(std::clamp(m_Ui.HeldCallsPanel->maximumWidth() + dx, 0, room));
    HeldCallsBLFSplitterMoved();
}

// ---- Held calls and busy lamps ----

void TLayoutController::ArrangeHeldCallsBLFPanel() {
    if (!gp_TemplateSettings)
        return;
    // Taken before the visibility changes below, because the window's height may change only when
    // the band as a whole appears or goes.
    const bool wasShown = Shown(m_Ui.HeldCallsBLFPanel);
    const bool normal = NormalView();
    // Each half needs its own setting and the normal view; the lamps also need at least one group.
    const bool held = gp_TemplateSettings->HeldCalls && normal;
    const bool lamps = gp_TemplateSettings->BusyLampFields && BLFGroupCount() > 0 && normal;
    m_Ui.HeldCallsPanel->setVisible(held);
    m_Ui.BLFPanel->setVisible(lamps);
    m_Ui.HeldCallsBLFSplitter->setVisible(held && lamps);
    m_Ui.HeldCallsBLFPanel->setVisible(held || lamps);
    m_Ui.Splitter2->setVisible(held || lamps);
    // Must follow the visibility changes, since it looks at which of the two panels are shown to
    // choose between a shared and a free width.
    HeldCallsBLFPanelResize();
    const bool shown = held || lamps;
    // Showing the band adds its saved height and the splitter's, and hiding it takes the same
    // away, so the bands above can keep their heights. A band of 250 with a splitter of 6 changes
    // the window by 256.
    const int change = gp_TemplateSettings->HeldCallsBLFPanelHeight + m_Ui.Splitter2->height();
    // While a profile is being applied the window already has the size chosen for it, so the bands
    // are just laid out within it. The same goes when one half is switched and the band stays.
    if (!m_ApplyingSettings && wasShown != shown)
        GrowClientHeight(shown ? change : -change);
    else
        RelayOut();
}

void TLayoutController::ViewBLFClick() {
    if (gp_TemplateSettings)
        gp_TemplateSettings->BusyLampFields = m_Ui.ViewBLF->isChecked();
    // BandInput passes this flag to DistributeSpareHeight, so the layouts set off by this change
    // of height carry false. It has to be set back afterwards, as ordinary resizes expect true.
    m_TrackResize = false;
    ArrangeHeldCallsBLFPanel();
    m_TrackResize = true;
}

void TLayoutController::ViewHeldCallsClick() {
    if (gp_TemplateSettings)
        gp_TemplateSettings->HeldCalls = m_Ui.ViewHeldCalls->isChecked();
    m_TrackResize = false;
    ArrangeHeldCallsBLFPanel();
    m_TrackResize = true;
}

void TLayoutController::ViewParkSlotsClick() {
    m_ParkSlots.ViewParkSlotsClick(m_Ui.ViewParkSlots->isChecked());
}

void TLayoutController::ViewToolBarClick() {
    const bool on = m_Ui.ViewToolBar->isChecked();
    if (gp_TemplateSettings)
        gp_TemplateSettings->Toolbar = on;
    // The tool bar's height is part of the offset in LayoutPanels, so showing or hiding it calls
    // for a new layout.
    m_Ui.MainToolBar->setVisible(on);
    RelayOut();
}

void TLayoutController::ViewNoviceModeClick() {
    if (gp_TemplateSettings)
        gp_TemplateSettings->NoviceMode = m_Ui.ViewNoviceMode->isChecked();
}

// ---- Views ----

void TLayoutController::SetViewMenus(bool compact) {
    const bool admin = m_Session.AdminMode();
    // Both views share one switching key, held by the item that leads to the other view. If both
    // items had it, Qt would treat the key as ambiguous and trigger neither.
    const TShortCut switchKey = HotKey(1);
    SetMenuShortCut(compact ? m_Ui.NormalViewMenuItem : m_Ui.CompactViewMenuItem, switchKey);
    SetMenuShortCut(compact ? m_Ui.CompactViewMenuItem : m_Ui.NormalViewMenuItem, 0);
    // The item of the present view is ticked and disabled, so a view cannot be chosen twice.
    // CompactViewMenuItemClick depends on this, because it stores the present heights as those of
    // the normal view.
    m_Ui.NormalViewMenuItem->setEnabled(compact);
    m_Ui.NormalViewMenuItem->setChecked(!compact);
    m_Ui.CompactViewMenuItem->setEnabled(!compact);
    m_Ui.CompactViewMenuItem->setChecked(compact);
    m_Ui.CompactViewButton->setChecked(compact);
    if (compact) {
        // These items concern panels the compact view does not show, so they are disabled for the
        // administrator as well.
        for (QAction *item : {m_Ui.QueueModeMenuItem, m_Ui.KeyModeMenuItem, m_Ui.ViewBLF, m_Ui.ViewHeldCalls,
                              m_Ui.ViewParkSlots, m_Ui.ViewHistory})
            item->setEnabled(false);
        return;
    }
    for (QAction *item : {m_Ui.QueueModeMenuItem, m_Ui.KeyModeMenuItem, m_Ui.ViewParkSlots})
        item->setEnabled(admin);
    m_Ui.ViewHistory->setEnabled(true);
    // Held calls and lamps can be switched only by the administrator, and not while the call
    // history is ticked.
    m_Ui.ViewBLF->setEnabled(admin && !m_Ui.ViewHistory->isChecked());
    m_Ui.ViewHeldCalls->setEnabled(admin && !m_Ui.ViewHistory->isChecked());
}

void TLayoutController::ShowNormalView() {
    if (!gp_TemplateSettings)
        return;
    TTemplateSettings &s = *gp_TemplateSettings;
    // Everything up to EndLayoutUpdate counts as one change, so the bands are not placed for each
    // panel shown or for the resize in between.
    BeginLayoutUpdate();
    m_TrackResize = false;
    // ComputeModeGrid's result decides here: with nothing to show in the grid, the operator panel
    // stays hidden.
    m_Ui.SystemModePanel->setVisible(m_OperatorPanel.ComputeModeGrid() > 0);
    m_Ui.HeldCallsBLFPanel->setVisible(s.HeldCalls || (s.BusyLampFields && BLFGroupCount() > 0));
    m_Ui.ParkSlotButtonPanel->setVisible(s.ParkSlots && m_ParkSlots.SlotCount() > 0);
    // Brings back the heights CompactViewMenuItemClick stored, so that going to the compact view
    // and back ends at the same window height and the same call details.
    s.MainFormHeight = s.NormalMainFormHeight;
    s.CallDetailsPanelHeight = s.NormalCallDetailsPanelHeight;
    // Switched on again before the resize, so the layout run by EndLayoutUpdate already counts as
    // an ordinary one.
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
    BeginLayoutUpdate();
    m_TrackResize = false;
    for (QWidget *band :
         {static_cast<QWidget *>(m_Ui.Splitter1), static_cast<QWidget *>(m_Ui.SystemModePanel),
          static_cast<QWidget *>(m_Ui.Splitter2), static_cast<QWidget *>(m_Ui.HeldCallsBLFPanel),
          static_cast<QWidget *>(m_Ui.ParkSlotButtonPanel)})
        band->hide();
    // With the lower bands hidden, the window needs just the bars and the call details: 24 + 40 +
    // 200 + 22 makes 286.
    const TBandInput in = BandInput(m_Host.Window()->height());
    const int wanted = in.MenuBarHeight + in.ToolBarHeight +
                       (in.CallDetailsVisible ? in.CallDetailsHeight : 0) + in.StatusBarHeight;
    // The window is only ever made lower here; one that is already lower keeps its height. The
    // window's minimum height still applies.
    if (wanted < m_Host.Window()->height())
        m_Host.Window()->resize(m_Host.Window()->width(), wanted);
    m_TrackResize = true;
    SetViewMenus(true);
    EndLayoutUpdate();
}

void TLayoutController::CompactViewMenuItemClick() {
    // The click has already changed the item's tick. When the switch is refused, SetViewMenus puts
    // the menu back in line with the view that stays.
    if (!m_Host.IsMainFormActive() || !gp_TemplateSettings) {
        SetViewMenus(!NormalView());
        return;
    }
    // The mode must change before ShowCompactView, because the layout it sets off asks NormalView.
    gp_TemplateSettings->ViewMode = 2;
    // Both heights have to be stored before ShowCompactView shrinks the window, or the way back
    // would restore the compact size.
    gp_TemplateSettings->NormalMainFormHeight = m_Host.Window()->height();
    gp_TemplateSettings->NormalCallDetailsPanelHeight = m_Ui.CallDetailsPanel->height();
    ShowCompactView();
}

void TLayoutController::NormalViewMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !gp_TemplateSettings) {
        SetViewMenus(!NormalView());
        return;
    }
    // Set first, for the layout and the splitters' visibility in ShowNormalView depend on the
    // mode.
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
    QFrame *const halves[] = {m_Ui.LeftQueueModePanel, m_Ui.RightQueueModePanel, m_Ui.LeftKeyModePanel,
                              m_Ui.RightKeyModePanel};
    // Without a usable custom skin the half panels give up their own background, the skin data is
    // emptied and the buttons take the height from the settings.
    if (!settings->IsCustomSkinUsable()) {
        for (QFrame *half : halves)
            half->setAutoFillBackground(false);
        m_Host.MainSkinData().Clear();
        const int height = settings->GetButtonHeight();
        for (QPushButton *button : m_Ui.QueueButton)
            button->setFixedHeight(height);
        for (QPushButton *button : m_Ui.ParkSlotButton)
            button->setFixedHeight(height);
    } else {
        // The half panels take the search list's colour, so m_SearchView must be set before a
        // profile with a custom skin is applied.
        const int colour = BGRFromColor(m_SearchView->SearchListColor());
        for (QFrame *half : halves)
            PaintPanelColor(half, colour);
        m_Host.MainSkinData().LoadFromFile(settings->CustomSkin);
        QString child = settings->CustomSkin;
        // The child skin is looked for beside the main one under a changed name: MainFormSkin2
        // becomes ChlidSkin2. The spelling has to match the files on disk, so correcting it here
        // alone would stop them being found.
        child.replace(QStringLiteral("MainFormSkin"), QStringLiteral("ChlidSkin"));
        // When there is no such file, the child windows use the main window's skin.
        if (QFileInfo(child).isFile())
            m_Host.ChildSkinData().LoadFromFile(child);
        else
            m_Host.ChildSkinData().LoadFromFile(settings->CustomSkin);
    }
    m_Ui.ParkSlotButtonPanel->setProperty("skinElement", QStringLiteral("bgpanel"));
    settings->ApplySkin(m_Host.Window(), &m_Host.MainSkinForm(), &m_Host.MainSkinData());
    // The two windows that outlive their showing follow the change either way.
    const bool custom = settings->IsCustomSkinUsable();
    // The login window may not exist; if it does, it is changed directly, while others learn of it
    // through the signal below.
    if (TLoginForm *login = m_Session.LoginForm()) {
        if (custom)
            login->ApplyCustomSkin(&m_Host.ChildSkinData());
        else
            login->ApplyDefaultSkin();
    }
    // A null pointer tells listeners to go back to the default look, so they must test for it. The
    // skin data stays with the host.
    emit SkinApplied(custom ? &m_Host.ChildSkinData() : nullptr);
}

void TLayoutController::ApplyFonts() {
    TTemplateSettings *settings = gp_TemplateSettings;
    if (!settings)
        return;
    QWidget *window = m_Host.Window();
    QFont font = window->font();
    // Only the family comes from the settings; the size stays that of the window's font.
    font.setFamily(settings->FontName);
    window->setFont(font);
    QFont larger = font;
    // A font set in pixels reports a point size of -1, so the step of 2 is made in the unit the
    // font uses: 9 points become 11, or 12 pixels become 14. As it starts from the window's font,
    // applying it again does not add up.
    if (larger.pointSizeF() > 0)
        larger.setPointSizeF(larger.pointSizeF() + 2);
    else
        larger.setPixelSize(larger.pixelSize() + 2);
    // Covers the controls of all possible queues, including those not in use, so a queue added
    // later already has the right font.
    for (int i = 0; i < TQueueMode::MaxQueues; ++i) {
        m_Ui.QueueStatusBar[i]->setFont(larger);
        m_Ui.LongestWaitTime[i]->setFont(larger);
        m_Ui.QueueButton[i]->setFont(font);
    }
}

void TLayoutController::ApplyColours() {
    const bool system = gp_TemplateSettings && gp_TemplateSettings->UseSystemColors;
    // A palette is copied, changed and set back, which keeps the control's other colours.
    QPalette memo = m_Ui.ScriptMemo->palette();
    memo.setColor(QPalette::Base,
                  QApplication::palette().color(system ? QPalette::Base : QPalette::ToolTipBase));
    m_Ui.ScriptMemo->setPalette(memo);
    // The control arrays hold MaxQueues entries, so a longer list of queues is cut to fit; without
    // queue settings the loop does not run.
    const int count = gp_QueueMode ? std::min(gp_QueueMode->Count(), TQueueMode::MaxQueues) : 0;
    for (int i = 0; i < count; ++i) {
        // Panel colours are integers in BGR order, unlike the usual RGB: in 0x5E4444 the 5E is the
        // blue part. ColorFromBGR converts the value before it goes into a palette.
        const int colour = system ? BGRFromColor(QApplication::palette().color(QPalette::Button)) : 0x5E4444;
        PaintPanelColor(m_Ui.LongestWaitTime[i], colour);
        m_Ui.LongestWaitTime[i]->setFrameShape(system ? QFrame::Panel : QFrame::NoFrame);
        QPalette bar = m_Ui.QueueStatusBar[i]->palette();
        bar.setColor(QPalette::Base, ColorFromBGR(colour));
        m_Ui.QueueStatusBar[i]->setPalette(bar);
    }
    // The figures' colours are made to read on these backgrounds.
    m_OperatorPanel.UpdateAllQueueColours();
}

// ---- Applying a profile ----

void TLayoutController::ApplyLayoutSettings() {
    ApplyWindowSettings();
    // Comes after the window settings, because ApplyFonts has by then put the new family into the
    // window's font.
    if (TBLFManager *lamps = m_Lamps.data())
        lamps->SetBLFFont(m_Host.Window()->font());
}

void TLayoutController::ApplyWindowSettings() {
    TTemplateSettings *settings = gp_TemplateSettings;
    if (!settings)
        return;
    // Until this is cleared at the end, ArrangeHeldCallsBLFPanel lays out within the restored
    // window instead of growing or shrinking it. An early return added in between would have to
    // clear the flag too.
    m_ApplyingSettings = true;
    const bool admin = m_Session.AdminMode();
    QWidget *window = m_Host.Window();
    // Only the administrator changes what the panels show.
    for (QAction *item :
         {m_Ui.QueueModeMenuItem, m_Ui.KeyModeMenuItem, m_Ui.ViewBLF, m_Ui.ViewHeldCalls, m_Ui.ViewParkSlots})
        item->setEnabled(admin);
    // The saved window position and size.
    const QRect bounds(settings->MainFormLeft, settings->MainFormTop, settings->MainFormWidth,
                       settings->MainFormHeight);
    if (window->geometry() != bounds)
        window->setGeometry(bounds);
    m_ParkSlots.TakeSavedGrid();
    // Look: skin and fonts, then the colours.
    ApplySkin();
    ApplyFonts();
    ApplyColours();
    // Queue or line-key mode, and the operator panel that goes with it.
    (settings->Mode == 2 ? m_Ui.QueueModeMenuItem : m_Ui.KeyModeMenuItem)->setChecked(true);
    m_OperatorPanel.CreateLineControls();
    m_OperatorPanel.ArrangeOperatorPanel();
    // The timer is wanted in line-key mode only; queue mode passes false and stops it.
    m_OperatorPanel.RunLedTimer(settings->Mode == 1);
    // The View menu's ticks and the view they stand for.
    m_Ui.ViewToolBar->setChecked(settings->Toolbar);
    m_Ui.MainToolBar->setVisible(settings->Toolbar);
    m_Ui.ViewNoviceMode->setChecked(settings->NoviceMode);
    // The chosen method sets the panels' visibility, the view menus and the window's height, so
    // for the normal view the stored normal height takes the place of the one set above.
    if (settings->ViewMode == 2)
        ShowCompactView();
    else
        ShowNormalView();
    m_Ui.ViewHeldCalls->setChecked(settings->HeldCalls);
    m_Ui.ViewBLF->setChecked(settings->BusyLampFields);
    m_Ui.ViewParkSlots->setChecked(settings->ParkSlots);
    m_Ui.ViewHistory->setChecked(settings->ShowCallHistory);
    // ShowNormalView judged these two items by the history tick left from before, since the new
    // tick is set only now. They are therefore enabled again by the profile's own value; in the
    // compact view they stay disabled.
    if (admin && settings->ViewMode != 2) {
        m_Ui.ViewBLF->setEnabled(!settings->ShowCallHistory);
        m_Ui.ViewHeldCalls->setEnabled(!settings->ShowCallHistory);
    }
    // The normal view's held-calls and lamps band.
    if (settings->ViewMode == 1) {
        ArrangeHeldCallsBLFPanel();
        m_DataFiles.RefreshBLFStatus();
        m_Calls.UpdateCallHistoryPanel();
    }
    // The pick-up menus and the queues monitored.
    RebuildPickupQueueMenu();
    // For the administrator this starts no new monitoring but still ends it for queues that are
    // gone. The conference rooms and park slots below follow the same rule.
    MonitorQueues(!admin);
    RebuildPickupLineMenu();
    const bool queues = settings->Mode == 2;
    // Just the pick-up menu that fits the mode is visible, and it is enabled only if the rebuild
    // above gave it entries. The rebuilds therefore have to come first.
    m_Ui.PickupQueueMenuItem->menuAction()->setVisible(queues);
    m_Ui.PickupQueueMenuItem->menuAction()->setEnabled(!m_Ui.PickupQueueMenuItem->actions().isEmpty());
    m_Ui.PickupLineMenuItem->menuAction()->setVisible(!queues);
    m_Ui.PickupLineMenuItem->menuAction()->setEnabled(!m_Ui.PickupLineMenuItem->actions().isEmpty());
    MonitorConferences(!admin);
    RebuildParkMenus(!admin);
    m_ParkSlots.ArrangeParkSlotButtons();
    m_SearchView->ApplyDirectorySettings();
    ApplyShortCuts();
    // A new search with the new settings.
    m_SearchView->ClearSearchText();
    m_SearchView->RefreshSearchView();
    emit LanguageDue();
    if (QTreeWidget *list = m_Calls.GetCallInfoListView())
        FitListViewLastColumn(list);
    m_Calls.UpdateCallDisplay();
    m_SearchView->RefreshUserPanel();
    if (Shown(m_Ui.DirectoryViewPanel))
        m_SearchView->FocusSearchBox();
    m_ApplyingSettings = false;
}

void TLayoutController::RebuildPickupQueueMenu() {
    QMenu *menu = m_Ui.PickupQueueMenuItem;
    menu->clear();
    const int count = gp_QueueMode ? std::min(gp_QueueMode->Count(), TQueueMode::MaxQueues) : 0;
    for (int i = 0; i < count; ++i) {
        QAction *item = menu->addAction(gp_QueueMode->GetQueueName(i));
        // The entry carries the queue's index from zero, so its choice does not depend on the name
        // shown.
        item->setData(i);
        SetMenuShortCut(item, GetKeyMapping()->GetQueueShortCut(i));
    }
}

void TLayoutController::MonitorQueues(bool monitor) {
    TTelephonyEngine *engine = m_Host.Engine();
    const int count = gp_QueueMode ? std::min(gp_QueueMode->Count(), TQueueMode::MaxQueues) : 0;
    if (monitor && engine && engine->Connected()) {
        for (int i = 0; i < count; ++i) {
            // The recall queue is left out of the monitoring.
            if (i == gp_QueueMode->RecallQueueIndex())
                continue;
            const QString name = gp_QueueMode->GetQueueName(i);
            // A name is listed only once the engine has accepted it. One that was refused is tried
            // again at the next call, and one already listed is not asked for twice.
            if (!m_MonitoredQueues.contains(name) && engine->MonitorQueue(name, true))
                m_MonitoredQueues.append(name);
            // Sent for each queue on every call, including those monitored before, whereas
            // conference rooms are announced just when their monitoring begins.
            if (TKorvo *korvo = gp_Korvo)
                korvo->TFTPUserDefine("HuntCallList:" + Utf8(name), "nasystemw/hunt_call_list", Utf8(name));
        }
    }
    // Ends monitoring for names no longer among the queues, or for all of them when there are no
    // queue settings. Walking backwards keeps the remaining indexes right when an entry is
    // removed.
    for (int i = static_cast<int>(m_MonitoredQueues.size()) - 1; i >= 0; --i) {
        // A copy, so the name is still there for the engine whatever happens to the list.
        const QString name = m_MonitoredQueues[i];
        if (gp_QueueMode && gp_QueueMode->FindQueue(name) >= 0)
            continue;
        if (engine)
            engine->MonitorQueue(name, false);
        m_MonitoredQueues.removeAt(i);
    }
}

void TLayoutController::RebuildPickupLineMenu() {
    QMenu *menu = m_Ui.PickupLineMenuItem;
    menu->clear();
    // A saved line count outside the range is pulled into it, so a negative one gives an empty
    // menu.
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
        // A room without a name cannot be monitored; the signal has its display emptied instead.
        if (name.isEmpty()) {
            emit ConferenceRoomReset(room);
            continue;
        }
        if (!monitor || !engine || !engine->Connected() || m_MonitoredConferences.contains(name))
            continue;
        // A refused room is not listed, so the next call tries again, and its display is not
        // reset.
        if (!engine->MonitorConference(name, true))
            continue;
        m_MonitoredConferences.append(name);
        emit ConferenceRoomReset(room);
        if (TKorvo *korvo = gp_Korvo)
            korvo->TFTPUserDefine("ConfMemberList:" + std::to_string(room), "nasystemw/conf_member_list",
                                  Utf8(name));
    }
    for (int i = static_cast<int>(m_MonitoredConferences.size()) - 1; i >= 0; --i) {
        const QString name = m_MonitoredConferences[i];
        // A renamed room is found under its new name only, so monitoring of the old name ends
        // here, after the new one was started above.
        if (rooms->FindRoom(name) >= 0)
            continue;
        if (engine)
            engine->MonitorConference(name, false);
        m_MonitoredConferences.removeAt(i);
    }
}

void TLayoutController::RebuildParkMenus(bool monitor) {
    TTelephonyEngine *engine = m_Host.Engine();
    TParkSlot *parkSlots = gp_ParkSlot;
    // The loops below use parkSlots without a test, so they rely on the count being 0 when there
    // are no park-slot settings.
    const int count = m_ParkSlots.SlotCount();
    m_Ui.ParkMenuItem->clear();
    m_Ui.UnparkMenuItem->clear();
    m_Ui.ParkMenuItem->menuAction()->setEnabled(parkSlots && parkSlots->GetFreeSlotCount() > 0);
    m_Ui.UnparkMenuItem->menuAction()->setEnabled(parkSlots && parkSlots->GetParkedSlotCount() > 0);
    for (int i = 0; i < count; ++i) {
        const QString caption =
            TranslateMessage(QStringLiteral("Park Slot")) + QLatin1Char(' ') + parkSlots->GetSlotID(i);
        const TShortCut shortCut = GetKeyMapping()->GetParkSlotShortCut(i);
        // Each slot has an entry in both menus, and its state decides which one is visible. Both
        // carry the same key; Qt does not trigger a hidden action, so the key parks on a free slot
        // and unparks from a parked one.
        QAction *park = m_Ui.ParkMenuItem->addAction(caption);
        park->setData(i);
        SetMenuShortCut(park, shortCut);
        park->setVisible(parkSlots->IsSlotFree(i));
        QAction *unpark = m_Ui.UnparkMenuItem->addAction(caption);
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
        // A slot must still exist and lie within the count in use. With a count of 4, a slot found
        // at index 6 is dropped like one that no longer exists.
        if (parkSlots && parkSlots->FindSlot(id) >= 0 && parkSlots->FindSlot(id) < count)
            continue;
        if (engine)
            engine->MonitorParkSlot(id, false);
        m_MonitoredParkSlots.removeAt(i);
    }
}

void TLayoutController::ApplyShortCuts() {
    // Gives the short cut made in the constructor its key, which brings the main window back.
    if (auto *hotKey = qobject_cast<QShortcut *>(m_HotKey))
        hotKey->setKey(ShortCutToKeySequence(HotKey(0)));
    const TShortCut switchKey = HotKey(1);
    // The same rule as in SetViewMenus, repeated here because the key mapping may have changed
    // while the view did not.
    SetMenuShortCut(NormalView() ? m_Ui.CompactViewMenuItem : m_Ui.NormalViewMenuItem, switchKey);
    SetMenuShortCut(NormalView() ? m_Ui.NormalViewMenuItem : m_Ui.CompactViewMenuItem, 0);
    SetMenuShortCut(m_Ui.HelpContents, KeySequenceToShortCut(QKeySequence(Qt::Key_F1)));
    // The texts are search keys for ActionShortCut and must equal a Description or KeyName in the
    // key mapping letter for letter. A text that matches nothing gives its item 0. Items that
    // offer the same action from different menus share one text.
    const std::pair<QAction *, const char *> items[] = {
        {m_Ui.AlternateCallsMenuItem, "Alternate Calls"},
        {m_Ui.AnnotateCallMenuItem, "Annotate Call"},
        {m_Ui.AnswerCallMenuItem, "Answer Call"},
        {m_Ui.MakeCallMenuItem, "Make New Call"},
        {m_Ui.HangupMenuItem, "Hang Up"},
        {m_Ui.HoldCallMenuItem, "Hold Call"},
        {m_Ui.HoldAutoAnswerMenuItem, "Hold and Auto-Answer Next"},
        {m_Ui.HoldAgainstMenuItem, "Hold Against"},
        {m_Ui.IntrudeMenuItem, "Intrude"},
        {m_Ui.PageMenuItem, "Page"},
        {m_Ui.ReclaimCallMenuItem, "Reclaim Call"},
        {m_Ui.RecordCallMenuItem, "Record Call"},
        {m_Ui.TransferCallMenuItem, "Transfer Call"},
        {m_Ui.TransferCompleteMenuItem, "Transfer Complete"},
        {m_Ui.ReattemptTransferMenuItem, "Reattempt Transfer"},
        {m_Ui.VMTransferMenuItem, "Transfer to Voice Mail"},
        {m_Ui.AddToConfMenuItem, "Add to Conference"},
        {m_Ui.AddToConfRoom1MenuItem, "Add to Conference Room 1"},
        {m_Ui.AddToConfRoom2MenuItem, "Add to Conference Room 2"},
        {m_Ui.ConferenceCallMenuItem, "Conference with Held Calls"},
        {m_Ui.DirectorySearchMenuItem, "New Directory Search"},
        {m_Ui.GroupNewSearchMenuItem, "New Directory Search"},
        {m_Ui.UserNewSearchMenuItem, "New Directory Search"},
        {m_Ui.DirEntryNewSearchMenuItem, "New Directory Search"},
        {m_Ui.DirectoryCallMenuItem, "Call Selected Directory Entry"},
        {m_Ui.UserCallMenuItem, "Call Selected Directory Entry"},
        {m_Ui.DirEntryCallMenuItem, "Call Selected Directory Entry"},
        {m_Ui.DirectoryProperties, "Display Properties of Selected Entry"},
        {m_Ui.DirectoryPropertiesMenuItem, "Display Properties of Selected Entry"},
        {m_Ui.GroupPropertiesMenuItem, "Display Properties of Selected Entry"},
        {m_Ui.UserPropertiesMenuItem, "Display Properties of Selected Entry"},
        {m_Ui.DirEntryPropertiesMenuItem, "Display Properties of Selected Entry"},
        {m_Ui.ItemDetailsMenuItem, "Display Search-item details of Selected Entry"},
        {m_Ui.DirectorySendMailMenuItem, "Send Email to Selected User"},
        {m_Ui.DirEntrySendMailMenuItem, "Send Email to Selected User"},
        {m_Ui.ToolsSendMail, "Send Email to Selected User"},
        {m_Ui.SendMessageMenuItem, "Send Message to Selected User"},
        {m_Ui.DirectorySendMessageMenuItem, "Send Message to Selected User"},
        {m_Ui.UserSendMessageMenuItem, "Send Message to Selected User"},
        {m_Ui.SendInstantMessage, "Send Instant Message to Selected User"},
        {m_Ui.UserSendInstantMessage, "Send Instant Message to Selected User"},
        {m_Ui.DirectoryViewMenuItem, "Directory View"},
        {m_Ui.ConferenceViewMenuItem, "Conference View"},
        {m_Ui.ShowUsersMenuItem, "Show/Hide User Entries"},
        {m_Ui.ShowGroupsMenuItem, "Show/Hide Group Entries"},
        {m_Ui.ShowDirectoryEntriesMenuItem, "Show/Hide Directory Entries"},
        {m_Ui.DialPadMenuItem, "Dial Pad"},
        {m_Ui.ConferenceRoom1MenuItem, "Conference Room 1"},
        {m_Ui.ConferenceRoom2MenuItem, "Conference Room 2"},
        {m_Ui.ToolsDoorRelease1, "Release Door 1"},
        {m_Ui.ToolsDoorRelease2, "Release Door 2"},
        {m_Ui.CallVoiceMailMenuItem, "Call Voice Mail"},
    };
    for (const auto &[item, action] : items)
        SetMenuShortCut(item, ActionShortCut(QString::fromLatin1(action)));
    // The held-calls frame and the lamp manager have menus of their own and may be absent, in
    // which case their items are passed over.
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
    // Just empties the lists; the engine is not told. The next time a profile is applied,
    // everything wanted is asked for again, as nothing counts as monitored any more.
    m_MonitoredQueues.clear();
    m_MonitoredParkSlots.clear();
    m_MonitoredConferences.clear();
}

// ---- The call display's window steps ----

void TLayoutController::ThrottledRepaint() {
    const QDateTime now = QDateTime::currentDateTime();
    // The first call repaints at once, having no earlier time to compare with. A skipped call
    // leaves the time as it is, so a steady stream of calls cannot put the repaint off for ever.
    // Skipped calls are not made up for later.
    if (m_LastRepaint.isValid() && !RepaintDue(m_LastRepaint.toMSecsSinceEpoch(), now.toMSecsSinceEpoch()))
        return;
    m_LastRepaint = now;
    // Asks for a repaint when control returns to the event loop; several requests may be merged
    // into one.
    m_Host.Window()->update();
}

void TLayoutController::UpdateAppSize() {
    // Without the setting or the call list, an incoming call leaves the window where it is.
    if (!gp_TemplateSettings || !gp_TemplateSettings->PopPultra || !gp_CallList)
        return;
    TCall *incoming = gp_CallList->FindIncomingCall();
    // The window comes forward only if the incoming call is also the current one, so a further
    // call does not interrupt the operator's work on another.
    if (!incoming || incoming != m_Calls.GetCurrentCall())
        return;
    QWidget *window = m_Host.Window();
    // The window has to be shown and restored before it is raised and activated, since a hidden or
    // minimised window cannot take the focus.
    window->show();
    m_Closing.RestoreApplication();
    window->raise();
    window->activateWindow();
}

// The signals' code: the header is named apart from this file, so the build does not pair them itself.
#include "moc_LayoutController.cpp"
