#pragma once
// The call-information frame: one call as labelled rows (parties, status, duration, notes, why a
// returned call came back) on a panel whose colour tells the call's state. GUI thread only.
#include "console/calls/CallListView.h"
#include "engine/Call.h"

#include <QString>
#include <QWidget>

class QFont;
class QFrame;
class TCallFrameHost;
class TCallList;
class TComponent;
class TUserList;

// Which of the five status colours a call's state shows.
enum class TCallColor { Idle, Incoming, Outgoing, Connected, ReturnCall };

struct TCallStatusDisplay {
    const char *Text; // English; shown translated
    TCallColor Color;
    // A call whose display text holds "RingBack" empties the frame instead.
    bool EmptiedByRingBack;
};

// The status row of a call in this state with this cause.
TCallStatusDisplay CallStatusDisplay(ConnState state, CallCause cause);

class TCallInfoFrame : public QWidget {
public:
    static constexpr int DefaultIdleColor = 0x3C2B0D;
    static constexpr int DefaultIncomingColor = 0x0000FF;
    static constexpr int DefaultOutgoingColor = 0x0000FF;
    static constexpr int DefaultConnectedColor = 0x008000;
    static constexpr int DefaultReturnCallColor = 0x00FFFF;

    // The lists are the main window's and outlive the frame; either may be null.
    TCallInfoFrame(QWidget *parent, TComponent *owner, const QString &name, TCallFrameHost &host,
                   const TCallList *callList, const TUserList *userList);
    ~TCallInfoFrame() override;
    TCallInfoFrame(const TCallInfoFrame &) = delete;
    TCallInfoFrame &operator=(const TCallInfoFrame &) = delete;

    QFrame *CallStatusPanel;
    QFrame *BorderPanel;
    QFrame *ListViewPanel;
    // Drags the current call and takes a held one back; the main window binds both.
    TCallListView *CallInfoListView;

    void UpdateDisplay(TCall *call);
    void UpdateDuration();
    void ResetDuration() { m_Duration = 0; }
    static QString FormatDuration(int seconds);
    void Clear();
    void SetCall(TCall *call);
    void SetListFont(const QFont &font);

    // Class-library colours (0x00BBGGRR) from the template settings, the defaults without them.
    static int GetIdleColor();
    static int GetIncomingColor();
    static int GetOutgoingColor();
    static int GetConnectedColor();
    static int GetReturnCallColor();
    static int ColorOf(TCallColor color);

    TCall *Call() const { return m_Call; }
    int DurationRow() const { return m_DurationRow; }

private:
    void RefreshCaption();
    void Empty(int color);
    int AddRow(const QString &label, const QString &value = QString());
    void BuildRows(TCall *call, const QString &statusText, int &color);
    void AddReturnedCallRows(TCall *call, int &color);

    TCallFrameHost &m_Host;
    const TCallList *m_CallList;
    const TUserList *m_UserList;

    TCall *m_Call = nullptr;
    int m_Duration = 0;
    int m_DurationRow = -1;
};
