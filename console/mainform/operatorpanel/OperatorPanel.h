#pragma once
// The operator panel of the main window: in queue mode up to eight queue rows (pick-up button, bar
// of waiting calls, longest wait), in key mode up to eight line keys with their lamp cadences. It
// keeps the rows current, sounds and announces queue alarms, and runs the queue part of the
// one-second timer and the lamp timer.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/AreaTimer.h"
#include "console/mainform/PanelTypes.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QObject;
class TCallHistorySteps;
class TCallPresenter;
class TClosingController;
class TComponent;
class TStatusBarController;
class TMediaPlayer;

// What the operator panel needs of the window.
class TOperatorPanelHost : public virtual TAreaHost {
public:
    virtual TComponent *WindowComponent() const = 0;
    virtual double DpiScale() const = 0;
    virtual bool IsMainFormActive() const = 0;
};

// The main-window controls the operator panel uses, each under its name in the widget tree.
struct TOperatorPanelControls {
    PULTRA_AREA_CONTROLS(TOperatorPanelControls, ViewMenu, KeyModeMenuItem, QueueModeMenuItem,
                         PickupQueueMenuItem, PickupLineMenuItem, SystemModePanel, LeftQueueModePanel,
                         RightQueueModePanel, LeftKeyModePanel, RightKeyModePanel, QueueButton,
                         QueueStatusBar, LongestWaitTime)
};

class TOperatorPanel : public QObject {
    Q_OBJECT

public:
    // closing: the minimised application and its restore, for the queue alarms. The call presenter's
    // one-second tick runs the panel's queue part too.
    TOperatorPanel(TOperatorPanelHost &host, const TOperatorPanelControls &ui, TCallPresenter &calls,
                   TCallHistorySteps &history, TClosingController &closing, TStatusBarController &statusBar);
    ~TOperatorPanel() override;
    TOperatorPanel(const TOperatorPanel &) = delete;
    TOperatorPanel &operator=(const TOperatorPanel &) = delete;

    // The line keys on the key-mode half panels; once the call presenter exists.
    void CreateLineControls();

    // Sets the grid for the queues (queue mode) or line keys; returns their count.
    int ComputeModeGrid();
    int ModeRows() const { return m_ModeRows; }
    int ModeColumns() const { return m_ModeColumns; }
    int PanelHeight() const;
    void ArrangeOperatorPanel();
    void SystemModePanelCanResize();
    // tag 2 queue mode, 1 key mode.
    void ClickOperatorMode(int tag);

    // Queue rows; an index outside the configured queues does nothing.
    void UpdateQueuePanel(int index);
    void UpdateQueueButton(int index);
    void UpdateQueueStatus(int index);
    void UpdateQueueStatusHint(int index);
    void UpdateQueueColours(int index);
    void UpdateLongestWaitTime(int index);
    void UpdateAllQueueColours();
    void ShowQueueRow(int index);
    void HideQueueRow(int index);
    void ShowLineControl(int index);
    void HideLineControl(int index);
    QColor QueueStatusBarGetColor(int queue, int nr) const;
    // The queue buttons and their status texts in the language now in use.
    void UpdateQueueLanguage();
    // The recall queue, when there is one, takes the translated "Recall Queue" as its name.
    void TranslateRecallQueueName();

    // The alarm sounds' player: the window's eight players, or what a test puts in their place.
    class TQueueSoundPlayer {
    public:
        virtual ~TQueueSoundPlayer() = default;
        // False when there is no player for the queue or the file cannot be opened.
        virtual bool Play(int queue, const QString &fileName) = 0;
    };
    void SetQueueSoundPlayer(std::unique_ptr<TQueueSoundPlayer> player);
    void PlayQueueMediaFile(int index);

    void QueueButtonClick(int index);
    void PickupQueueMenuItemClick(QObject *sender);

    // The queue part of the one-second tick.
    void Timer1SecondTimer();
    void LedTimerTimer();
    // The lamp timer runs in key mode only, and there only while a line's lamp blinks: steady lamps
    // are drawn when their mode changes.
    void RunLedTimer(bool on);
    const QTimer &LedTimer() const { return m_LedTimer; }
    void NotifyQueueAlarm();

signals:
    // The panel is arranged anew: the window lays out its bands once, when it is through.
    void ArrangeStarted();
    void ArrangeFinished();
    // The panel went, for want of queues or line keys: the bands close up over it.
    void PanelHidden();

private:
    // What a queue row without calls shows besides the texts a language change redraws.
    struct TIdleQueueRow {
        QString Name;
        int Recalls = 0;
        bool Alarmed = false;
        bool CountAlarm = false, WaitAlarm = false;
        int CallThreshold = 0, WaitThreshold = 0;
        int Normal = 0, Alarm = 0;
        bool operator==(const TIdleQueueRow &) const = default;
    };
    bool QueueIndexValid(int index) const;
    TIdleQueueRow IdleQueueRow(int index) const;
    bool AnyLampBlinks();

    TOperatorPanelHost &m_Host;
    const TOperatorPanelControls m_Ui;
    TCallPresenter &m_Calls;
    TCallHistorySteps &m_History;
    TClosingController &m_Closing;
    TStatusBarController &m_StatusBar;
    TAreaTimer m_LedTimer{"LedTimer", 50};
    int m_ModeRows = 0;
    int m_ModeColumns = 0;
    TLampCounters m_Lamps;
    std::unique_ptr<TQueueSoundPlayer> m_QueueSound;
    // One alarm player per queue row, children of the window.
    std::array<TMediaPlayer *, 8> m_QueueMediaPlayers{};
    // Per row, what the one-second timer last drew while the queue held no calls.
    std::array<std::optional<TIdleQueueRow>, 8> m_IdleRowShown{};
};
