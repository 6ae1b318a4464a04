/*
 * Draws the main window's operator panel in queue mode (gp_TemplateSettings->Mode is 2) or as line
 * keys. ArrangeOperatorPanel is the hub: it derives the grid from the number of queues or lines,
 * shows or hides the eight slots of both kinds and sizes the halves. From then on the one-second
 * tick refreshes the queue rows and carries new alarms on to sound, status text and
 * NotifyQueueAlarm, while the lamp timer steps the blinking of the line keys. The mode and
 * settings globals may be null and are checked before use. CreateLineControls must have run before
 * line keys can appear.
 */
#include "console/mainform/operatorpanel/OperatorPanel.h"

#include "console/Localeutil.h"
#include "console/calls/LineControlFrame.h"
#include "console/calls/QueuedCall.h"
#include "console/calls/Queuemode.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/closing/ClosingController.h"
#include "console/mainform/history/CallHistoryController.h"
#include "console/mainform/operatorpanel/OperatorPanelRules.h"
#include "console/mainform/statusbar/StatusBarController.h"
#include "console/settings/KeyMode.h"
#include "console/settings/Keymapping.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Colors.h"
#include "console/widgets/MessageBox.h"
#include "engine/TelephonyEngine.h"
#include "platform/MediaPlayer.h"
#include "platform/SegmentedProgressBar.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// Equals the length of the arrays of players, idle rows and line controls, and the largest grid of
// 4 rows by 2 columns. Index checks rely on it, so it cannot be raised on its own.
constexpr int kMaxRows = 8;

// Without template settings the answer is false, so the panel then takes its count from
// gp_KeyMode.
bool QueueMode() {
    return gp_TemplateSettings && gp_TemplateSettings->Mode == 2;
}

// The window's own players.
class TPlatformQueueSound : public TOperatorPanel::TQueueSoundPlayer {
public:
    // Holds a reference to the panel's array, not a copy, so the array has to stay in place as
    // long as this object is used.
    explicit TPlatformQueueSound(const std::array<TMediaPlayer *, 8> &players) : m_Players(players) {}
    // False stands for two cases, no player or a file that does not open; PlayQueueMediaFile tells
    // them apart by looking at the player array itself.
    bool Play(int queue, const QString &fileName) override {
        TMediaPlayer *player = queue >= 0 && queue < kMaxRows ? m_Players[queue] : nullptr;
        if (!player)
            return false;
        player->SetFileName(fileName);
        if (!player->Open())
            return false;
        player->Play();
        return true;
    }

private:
    const std::array<TMediaPlayer *, 8> &m_Players;
};

// Forces the panel's computed height and splits the halves as it is resized.
class TModePanelWatch : public QObject {
public:
    // Being a child of the panel it watches, the filter is deleted by Qt together with that panel,
    // so its creator keeps no pointer.
    TModePanelWatch(QWidget *panel, TOperatorPanel &owner) : QObject(panel), m_Owner(owner) {
        panel->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize)
            m_Owner.SystemModePanelCanResize();
        // The filter just listens: returning false lets the panel process its resize as usual.
        return false;
    }

private:
    TOperatorPanel &m_Owner;
};

// Changes one role in a copy of the widget's palette, so its background and other colours stay as
// they were.
void SetTextColour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

TOperatorPanel::TOperatorPanel(TOperatorPanelHost &host, const TOperatorPanelControls &ui,
                               TCallPresenter &calls, TCallHistorySteps &history, TClosingController &closing,
                               TStatusBarController &statusBar)
    : m_Host(host), m_Ui(ui), m_Calls(calls), m_History(history), m_Closing(closing), m_StatusBar(statusBar) {
    for (int i = 0; i < kMaxRows; ++i)
        m_QueueMediaPlayers[i] =
            new TMediaPlayer(m_Host.Window(), QStringLiteral("QueueMediaPlayer") + QString::number(i + 1));
    // Null selects the platform player, which works on the array filled just above.
    SetQueueSoundPlayer(nullptr);
    for (int i = 0; i < kMaxRows; ++i) {
        // The button is also the context object, so the connection ends with it. Capturing i by
        // value gives each button its own row number.
        QObject::connect(m_Ui.QueueButton[i], &QPushButton::clicked, m_Ui.QueueButton[i],
                         [this, i] { QueueButtonClick(i); });
        // The bar asks for a colour by segment number, which lets one bar show normal and alarm
        // segments side by side.
        m_Ui.QueueStatusBar[i]->OnGetColor = [this, i](int nr) { return QueueStatusBarGetColor(i, nr); };
        m_Ui.LongestWaitTime[i]->setText(QStringLiteral("00:00"));
        m_Ui.LongestWaitTime[i]->setFrameShape(QFrame::Panel);
        m_Ui.LongestWaitTime[i]->setFrameShadow(QFrame::Sunken);
        m_Ui.LongestWaitTime[i]->setAlignment(Qt::AlignCenter);
        m_Ui.LongestWaitTime[i]->setToolTip(TranslateMessage(QStringLiteral("Longest Waiting Time")));
        m_Ui.LongestWaitTime[i]->setFixedWidth(50);
        m_Ui.QueueButton[i]->setFixedWidth(158);
        // Shown once a profile configures the queue.
        HideQueueRow(i);
    }
    QObject::connect(m_Ui.PickupQueueMenuItem, &QMenu::triggered, m_Ui.PickupQueueMenuItem,
                     [this](QAction *item) { PickupQueueMenuItemClick(item); });
    // The two mode items are radio items, hidden in the window's menu design.
    auto *modes = new QActionGroup(m_Ui.ViewMenu);
    for (QAction *item : {m_Ui.QueueModeMenuItem, m_Ui.KeyModeMenuItem}) {
        modes->addAction(item);
        item->setVisible(false);
    }
    // The same numbers as in gp_TemplateSettings->Mode and in the tag of ClickOperatorMode.
    m_Ui.QueueModeMenuItem->setData(2);
    m_Ui.KeyModeMenuItem->setData(1);
    QObject::connect(m_Ui.QueueModeMenuItem, &QAction::triggered, m_Ui.QueueModeMenuItem,
                     [this] { ClickOperatorMode(2); });
    QObject::connect(m_Ui.KeyModeMenuItem, &QAction::triggered, m_Ui.KeyModeMenuItem,
                     [this] { ClickOperatorMode(1); });
    // After the call presenter's part of the tick; the panel's own timer as the context, so the tick
    // stops reaching the panel when the panel ends before the call presenter.
    QObject::connect(&m_Calls.Timer1Second(), &QTimer::timeout, &m_LedTimer, [this] { Timer1SecondTimer(); });
    QObject::connect(&m_LedTimer, &QTimer::timeout, &m_LedTimer, [this] { LedTimerTimer(); });
    new TModePanelWatch(m_Ui.SystemModePanel, *this);
}

TOperatorPanel::~TOperatorPanel() = default;

// Fills empty slots and skips the others, so a repeated call creates nothing twice. Controls 0 to
// 3 go to the left half and 4 to 7 to the right, the same split as slot = k + 4 * j in
// ArrangeOperatorPanel.
void TOperatorPanel::CreateLineControls() {
    std::array<TLineControl *, 8> &lines = m_Calls.LineControl();
    for (int i = 0; i < kMaxRows; ++i) {
        if (lines[i])
            continue;
        QFrame *half = i < 4 ? m_Ui.LeftKeyModePanel : m_Ui.RightKeyModePanel;
        lines[i] = new TLineControl(half, m_Host.WindowComponent(),
                                    QStringLiteral("LineControl") + QString::number(i + 1));
        // The height of one grid row, so that stacked keys add up to PanelHeight: at scale 1.5 a
        // key is 54 high and four of them fill 216.
        lines[i]->setFixedHeight(OperatorPanelHeight(1, m_Host.DpiScale()));
        if (half->layout())
            half->layout()->addWidget(lines[i]);
        // Starts hidden; ArrangeOperatorPanel shows the keys that the line count calls for.
        lines[i]->hide();
    }
}

// Guards the queue methods against a missing queue mode and against queues that have no row: with
// ten queues configured, indexes 8 and 9 are refused.
bool TOperatorPanel::QueueIndexValid(int index) const {
    return gp_QueueMode && index >= 0 && index < std::min(gp_QueueMode->Count(), kMaxRows);
}

// Stores rows and columns for PanelHeight and the arranging code, so it has to run before them
// whenever the mode or the count changes. Six queues give 4 rows, 2 columns and a return value of
// 6.
int TOperatorPanel::ComputeModeGrid() {
    int count = 0;
    if (QueueMode())
        count = gp_QueueMode ? gp_QueueMode->Count() : 0;
    else
        count = gp_KeyMode ? gp_KeyMode->LineCount : 0;
    count = std::clamp(count, 0, kMaxRows);
    // The leading :: reaches the free function; the bare name would find this member, which takes
    // no argument.
    const TGrid grid = ::ComputeModeGrid(count);
    m_ModeRows = grid.Rows;
    m_ModeColumns = grid.Columns;
    return count;
}

int TOperatorPanel::PanelHeight() const {
    return OperatorPanelHeight(m_ModeRows, m_Host.DpiScale());
}

// Sets both kinds of control for all eight slots, not just the active kind, so nothing of the
// previous mode stays visible after a switch.
void TOperatorPanel::ArrangeOperatorPanel() {
    const int count = ComputeModeGrid();
    if (count == 0) {
        m_Ui.SystemModePanel->hide();
        // The bands close up over the hidden panel.
        emit PanelHidden();
        return;
    }
    // Sent after the empty case has returned, so a panel without rows announces PanelHidden alone
    // and no arranging that would never finish.
    emit ArrangeStarted();
    const int height = PanelHeight();
    m_Ui.SystemModePanel->resize(m_Ui.SystemModePanel->width(), height);
    const bool queues = QueueMode();
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 4; ++k) {
            const int slot = k + 4 * j;
            // With six entries the grid is 4 by 2: slots 4 and 5 are shown, while 6 and 7 fail
            // slot < count. With three entries there are 3 rows and one column, so slot 3 and the
            // whole right half drop out.
            const bool shown = k + 1 <= m_ModeRows && slot < count && (j == 0 || m_ModeColumns == 2);
            if (queues) {
                if (shown)
                    UpdateQueuePanel(slot);
                else
                    HideQueueRow(slot);
                HideLineControl(slot);
            } else {
                if (shown)
                    ShowLineControl(slot);
                else
                    HideLineControl(slot);
                HideQueueRow(slot);
            }
        }
    }
    m_Ui.LeftQueueModePanel->setVisible(queues);
    m_Ui.RightQueueModePanel->setVisible(queues && count > 4);
    m_Ui.LeftKeyModePanel->setVisible(!queues);
    m_Ui.RightKeyModePanel->setVisible(!queues && count > 4);
    m_Ui.SystemModePanel->show();
    // Called directly because an unchanged size brings no resize event. Going from four queues to
    // five keeps 4 rows and the same height, yet the left half must shrink to make room for a
    // second column.
    SystemModePanelCanResize();
    emit ArrangeFinished();
}

// Runs both from the resize filter and at the end of arranging, and depends on the grid that
// ComputeModeGrid stored last.
void TOperatorPanel::SystemModePanelCanResize() {
    const int width = m_Ui.SystemModePanel->width();
    const int height = PanelHeight();
    const bool two = m_ModeColumns == 2;
    for (QFrame *left : {m_Ui.LeftQueueModePanel, m_Ui.LeftKeyModePanel}) {
        // Rounds up for the left half: a width of 401 in two columns gives it 201 and leaves 200
        // for the right half, whose width is not set here.
        const int w = two ? (width + 1) / 2 : width;
        if (left->minimumWidth() != w || left->maximumWidth() != w)
            left->setFixedWidth(std::max(w, 0));
        if (left->height() != height)
            left->setFixedHeight(height);
    }
    for (QFrame *right : {m_Ui.RightQueueModePanel, m_Ui.RightKeyModePanel}) {
        // One column never needs a right half. With two columns the visibility is left alone,
        // since ArrangeOperatorPanel decides by mode which right half is seen.
        if (!two)
            right->hide();
        if (right->height() != height)
            right->setFixedHeight(height);
    }
}

void TOperatorPanel::ClickOperatorMode(int tag) {
    if (!gp_TemplateSettings)
        return;
    // Must be stored before ArrangeOperatorPanel runs, which reads the mode back through
    // QueueMode().
    gp_TemplateSettings->Mode = tag;
    const bool queues = tag == 2;
    m_Ui.PickupQueueMenuItem->menuAction()->setVisible(queues);
    // The pick-up menu of the active mode stays visible but greyed out while there are no queues
    // or lines to pick up from.
    m_Ui.PickupQueueMenuItem->menuAction()->setEnabled(gp_QueueMode && gp_QueueMode->Count() > 0);
    m_Ui.PickupLineMenuItem->menuAction()->setVisible(!queues);
    m_Ui.PickupLineMenuItem->menuAction()->setEnabled(gp_KeyMode && gp_KeyMode->LineCount > 0);
    ArrangeOperatorPanel();
}

// ---- Queue rows ----

void TOperatorPanel::UpdateQueuePanel(int index) {
    if (!QueueIndexValid(index))
        return;
    UpdateQueueButton(index);
    UpdateQueueStatus(index);
    // Comes last, so the row appears with its text, bar and colours already up to date.
    ShowQueueRow(index);
}

void TOperatorPanel::UpdateQueueButton(int index) {
    if (!QueueIndexValid(index))
        return;
    QPushButton *button = m_Ui.QueueButton[index];
    const QString name = gp_QueueMode->GetQueueName(index);
    button->setText(name);
    QString hint = name;
    const QString shortCut = GetKeyMapping()->GetQueueShortCutText(index);
    // A queue "Sales" with the shortcut text "F5" gets the tooltip "Sales (F5)"; without a
    // shortcut it is the name alone.
    if (!shortCut.isEmpty())
        hint += QStringLiteral(" (") + shortCut + QLatin1Char(')');
    button->setToolTip(hint);
}

// Exceptions end here with a trace, so a failure while drawing one row does not keep a looping
// caller from reaching the next.
void TOperatorPanel::UpdateQueueStatus(int index) {
    if (!QueueIndexValid(index))
        return;
    try {
        TSegmentedProgressBar *bar = m_Ui.QueueStatusBar[index];
        const int calls = gp_QueueMode->GetCallsInQueue(index);
        bar->SetCaption(QueueCallsCaption(calls));
        bar->SetPosition(QueueBarPosition(calls, bar->Maximum(), bar->BarCount()));
        UpdateLongestWaitTime(index);
        UpdateQueueColours(index);
        UpdateQueueStatusHint(index);
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::UpdateQueueStatus(queueIndex=%d): Exception: %s", index, e.what());
    } catch (...) {
        m_Host.Trace("TPultraForm::UpdateQueueStatus(queueIndex=%d): Exception", index);
    }
}

// Uses gp_QueueMode unchecked, so the caller must pass a valid index. The braces fill
// TIdleQueueRow by position: the order here must follow its declaration, as two swapped flags or
// thresholds would still compile.
TOperatorPanel::TIdleQueueRow TOperatorPanel::IdleQueueRow(int index) const {
    const TQueueMode &q = *gp_QueueMode;
    return {q.GetQueueName(index),
            q.GetRecallCallCount(index),
            q.IsAlarmed(index),
            q.GetCallsInQueueAlarm(index),
            q.GetWaitingTimeAlarm(index),
            q.GetCallThreshold(index),
            q.GetWaitingTimeThreshold(index),
            q.NormalQueueColor,
            q.AlarmQueueColor};
}

void TOperatorPanel::UpdateQueueStatusHint(int index) {
    if (!QueueIndexValid(index))
        return;
    // Translates the label at the time of the call, so drawing the hint again is enough to follow
    // a language change.
    const auto line = [](const char *label, const QString &value) {
        return QLatin1Char(' ') + TranslateMessage(QString::fromLatin1(label)) + QLatin1Char(' ') + value;
    };
    const QString hint = line("Queue Name:", gp_QueueMode->GetQueueName(index)) + QLatin1Char('\n') +
                         line("Calls in Queue:", QString::number(gp_QueueMode->GetCallsInQueue(index))) +
                         QLatin1Char('\n') +
                         line("Recall Calls:", QString::number(gp_QueueMode->GetRecallCallCount(index))) +
                         QLatin1Char('\n') + line("Status:", gp_QueueMode->GetQueueStatusText(index));
    m_Ui.QueueStatusBar[index]->setToolTip(hint);
}

void TOperatorPanel::UpdateQueueColours(int index) {
    if (!QueueIndexValid(index))
        return;
    const TQueueMode &q = *gp_QueueMode;
    const QColor normal = ColorFromBGR(q.NormalQueueColor);
    const QColor alarm = ColorFromBGR(q.AlarmQueueColor);
    // Count and wait are judged apart. With thresholds of 5 calls and 60 seconds, 2 calls of which
    // one has waited 75 seconds leave the bar's text normal and put the wait time in the alarm
    // colour.
    const bool countAlarm =
        QueueCountAlarmed(q.GetCallsInQueue(index), q.GetCallsInQueueAlarm(index), q.GetCallThreshold(index));
    const bool waitAlarm = QueueWaitAlarmed(q.GetLongestWaitTime(index), q.GetWaitingTimeAlarm(index),
                                            q.GetWaitingTimeThreshold(index));
    // The figures in the colour chosen, as far as it reads on the row's background.
    TSegmentedProgressBar *bar = m_Ui.QueueStatusBar[index];
    bar->SetTextColor(ReadableOn(countAlarm ? alarm : normal, bar->palette().color(QPalette::Base)));
    QLabel *wait = m_Ui.LongestWaitTime[index];
    SetTextColour(wait, ReadableOn(waitAlarm ? alarm : normal, wait->palette().color(QPalette::Window)));
}

void TOperatorPanel::UpdateLongestWaitTime(int index) {
    if (!QueueIndexValid(index))
        return;
    m_Ui.LongestWaitTime[index]->setText(LongestWaitText(gp_QueueMode->GetLongestWaitTime(index)));
}

void TOperatorPanel::UpdateQueueLanguage() {
    if (!gp_QueueMode)
        return;
    // Redraws button and status separately instead of calling UpdateQueuePanel, which would also
    // show rows that key mode keeps hidden.
    for (int i = 0; i < std::min(gp_QueueMode->Count(), kMaxRows); ++i) {
        UpdateQueueButton(i);
        UpdateQueueStatus(i);
    }
}

void TOperatorPanel::TranslateRecallQueueName() {
    if (!gp_QueueMode)
        return;
    const int recall = gp_QueueMode->RecallQueueIndex();
    if (recall < 0 || recall >= kMaxRows)
        return;
    // The name goes into the queue mode itself, where the tooltips read it too. It is also part of
    // TIdleQueueRow, so a changed name makes the next tick in queue mode redraw an idle row.
    gp_QueueMode->SetQueueName(recall, TranslateMessage(QStringLiteral("Recall Queue")));
    m_Ui.QueueButton[recall]->setText(gp_QueueMode->GetQueueName(recall));
}

// Passes all eight rows; UpdateQueueColours ignores those without a queue.
void TOperatorPanel::UpdateAllQueueColours() {
    for (int i = 0; i < kMaxRows; ++i)
        UpdateQueueColours(i);
}

// The callback is attached in the constructor, possibly before there are queues, hence the default
// colour for an invalid index.
QColor TOperatorPanel::QueueStatusBarGetColor(int queue, int nr) const {
    if (!QueueIndexValid(queue))
        return ColorFromBGR(TQueueMode::DefaultNormalQueueColor);
    const TQueueMode &q = *gp_QueueMode;
    return ColorFromBGR(QueueBarAlarmed(nr, q.GetCallsInQueueAlarm(queue), q.GetCallThreshold(queue))
                            ? q.AlarmQueueColor
                            : q.NormalQueueColor);
}

void TOperatorPanel::ShowQueueRow(int index) {
    if (index < 0 || index >= kMaxRows)
        return;
    // Undoes the NoFocus that HideQueueRow sets, so the button can be reached by Tab again.
    m_Ui.QueueButton[index]->setFocusPolicy(Qt::StrongFocus);
    m_Ui.QueueButton[index]->show();
    m_Ui.QueueStatusBar[index]->show();
    m_Ui.LongestWaitTime[index]->show();
    m_Ui.QueueButton[index]->parentWidget()->show();
}

void TOperatorPanel::HideQueueRow(int index) {
    if (index < 0 || index >= kMaxRows)
        return;
    // A blank row's button is no Tab stop either.
    m_Ui.QueueButton[index]->setFocusPolicy(Qt::NoFocus);
    m_Ui.QueueButton[index]->hide();
    m_Ui.QueueStatusBar[index]->hide();
    m_Ui.LongestWaitTime[index]->hide();
    // The row's own strip, so that the rows shown keep their height.
    m_Ui.QueueButton[index]->parentWidget()->hide();
}

void TOperatorPanel::ShowLineControl(int index) {
    if (index < 0 || index >= kMaxRows)
        return;
    // The slot is null until CreateLineControls has filled it.
    if (TLineControl *line = m_Calls.LineControl()[index])
        line->show();
}

void TOperatorPanel::HideLineControl(int index) {
    if (index < 0 || index >= kMaxRows)
        return;
    if (TLineControl *line = m_Calls.LineControl()[index])
        line->hide();
}

// ---- Sounds, pick-up ----

void TOperatorPanel::SetQueueSoundPlayer(std::unique_ptr<TQueueSoundPlayer> player) {
    // A null argument brings back the platform player, so m_QueueSound is never left empty and
    // PlayQueueMediaFile can call it unchecked.
    m_QueueSound = player ? std::move(player) : std::make_unique<TPlatformQueueSound>(m_QueueMediaPlayers);
}

void TOperatorPanel::PlayQueueMediaFile(int index) {
    if (!QueueIndexValid(index))
        return;
    const QString file = gp_QueueMode->GetMediaFile(index);
    // No file set, or a path that is not an existing file, means silence and not the beep below.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    try {
        // Beeps when the queue has a player but the sound could not be started.
        if (!m_QueueSound->Play(index, file) && m_QueueMediaPlayers[index])
            QApplication::beep();
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::PlayQueueMediaFile(queueIndex=%d): Exception: %s", index, e.what());
        QApplication::beep();
    }
}

void TOperatorPanel::QueueButtonClick(int index) {
    if (!QueueIndexValid(index) || !m_Host.Engine())
        return;
    // The phone system picks up a call by its identifier: the one that has waited longest, the
    // first among those that came at the same moment.
    const TCallQueue *queue = gp_QueueMode->GetCallQueue(index);
    const TQueuedCallList *list = queue ? queue->List() : nullptr;
    const TQueuedCall *call = nullptr;
    // Scans the whole list, so its order need not follow arrival. The strict < keeps the first on
    // a tie: arrivals 10:05, 10:02 and 10:02 select the second entry. An empty or missing list
    // leaves call null and picks nothing up.
    for (int i = 0; list && i < list->Count(); ++i)
        if (!call || list->GetCall(i)->ArrivalTime() < call->ArrivalTime())
            call = list->GetCall(i);
    if (call)
        m_Host.Engine()->PickupQueue(call->CallId());
}

void TOperatorPanel::PickupQueueMenuItemClick(QObject *sender) {
    auto *item = qobject_cast<QAction *>(sender);
    if (!item || !m_Host.IsMainFormActive())
        return;
    // The queue index travels in the action's data. toInt() yields 0 when there is no number, so
    // an item without its index would act on the first queue.
    QueueButtonClick(item->data().toInt());
}

// ---- Timers ----

void TOperatorPanel::Timer1SecondTimer() {
    if (m_Host.Terminating() || !QueueMode() || !gp_QueueMode)
        return;
    int alarmed = 0;
    for (int i = 0; i < std::min(gp_QueueMode->Count(), kMaxRows); ++i) {
        // Stands ahead of the idle shortcut, so a queue is checked for alarms each second even
        // when its row is not redrawn.
        const bool newly = gp_QueueMode->CheckAlarm(i);
        // A row without calls has nothing that time changes: it is drawn again once what it shows
        // changes, not every second.
        const TIdleQueueRow idle = IdleQueueRow(i);
        std::optional<TIdleQueueRow> &shown = m_IdleRowShown[static_cast<std::size_t>(i)];
        // An empty optional equals no row, so the first idle tick draws and remembers the row, and
        // later ticks skip it until a name, threshold, colour or other remembered value differs.
        if (!newly && gp_QueueMode->GetCallsInQueue(i) == 0 && shown == idle)
            continue;
        // Forgetting the row while calls wait forces one more drawing after the last call leaves,
        // which clears the old count and waiting time.
        shown.reset();
        if (gp_QueueMode->GetCallsInQueue(i) == 0)
            shown = idle;
        UpdateLongestWaitTime(i);
        UpdateQueueStatus(i);
        if (newly) {
            PlayQueueMediaFile(i);
            ++alarmed;
        }
    }
    const TStringList *names = gp_QueueMode->GetAlarmedQueueNames();
    // Alarmed queues take precedence over the missed call count in the status bar. The comma text
    // "A,B" is shown as "A, B".
    if (names && names->Count() > 0)
        m_StatusBar.ShowStatusMessage(TranslateMessage(QStringLiteral("The following queues are alarmed:")) +
                                      QStringLiteral("  ") +
                                      names->CommaText().replace(QLatin1Char(','), QStringLiteral(", ")));
    else
        m_History.ShowMissedCallCount();
    // Asked once per tick however many queues are newly alarmed, and after the loop, because
    // NotifyQueueAlarm may open a message box that waits for an answer.
    if (alarmed > 0)
        NotifyQueueAlarm();
}

void TOperatorPanel::LedTimerTimer() {
    if (!gp_TemplateSettings || gp_TemplateSettings->Mode != 1 || !gp_KeyMode)
        return;
    // The timer ends itself once the last blinking lamp has gone steady; RunLedTimer starts it
    // again.
    if (!AnyLampBlinks()) {
        m_LedTimer.stop();
        return;
    }
    const int style = gp_KeyMode->LEDEmulation;
    TLampPhases phases;
    // The counters belong to the panel and not to a line, so lamps with the same cadence blink in
    // step. A style other than 1 or 2 returns false and leaves the lamps untouched.
    if (!AdvanceLamps(style, m_Lamps, phases))
        return;
    for (TLineControl *line : m_Calls.LineControl()) {
        if (!line)
            continue;
        if (style == 1)
            line->UpdateLedsStyle1(phases.Fast, phases.Slow);
        else
            line->UpdateLedsStyle2(phases.Phase1, phases.Phase2, phases.Phase3);
    }
}

// Passing true is a request, granted if a lamp blinks at that moment. Callers should therefore
// change the lamp modes first and call this afterwards.
void TOperatorPanel::RunLedTimer(bool on) {
    if (on && AnyLampBlinks())
        m_LedTimer.start();
    else
        m_LedTimer.stop();
}

bool TOperatorPanel::AnyLampBlinks() {
    // Modes 0 and 1 are off and on.
    for (const TLineControl *line : m_Calls.LineControl())
        if (line && (line->RedLedMode() > 1 || line->GreenLedMode() > 1))
            return true;
    return false;
}

void TOperatorPanel::NotifyQueueAlarm() {
    // Handling 3 does nothing and 2 asks first; any other value, including the 1 used without
    // settings, restores the window at once.
    const int handling = gp_TemplateSettings ? gp_TemplateSettings->AlarmHandling : 1;
    if (handling == 3)
        return;
    if (handling != 2) {
        m_Closing.RestoreApplication();
        return;
    }
    // The question offers to restore the window, so it is skipped while the application is not
    // minimised.
    if (!m_Closing.AppMinimized())
        return;
    const QString caption = TranslateMessage(QStringLiteral("Hollex Pultra Alarm Notification"));
    const QString text =
        TranslateMessage(QStringLiteral("A new alarm condition has occurred.  Would you like to restore "
                                        "Hollex Pultra?"));
    if (ShowMessageBox(m_Host.Window(), text, caption, MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) ==
        IDYES)
        m_Closing.RestoreApplication();
}
