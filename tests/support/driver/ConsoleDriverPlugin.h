#pragma once
// A Qt plugin that lets a test drive a console program it started, without a seam in the program: Qt
// loads it into any of its applications through QT_PLUGIN_PATH (this plugin's folder above "generic")
// and QT_QPA_GENERIC_PLUGINS=pultradriver. The test speaks to it over the program's standard streams.
//
// Out, on standard output, whenever what it watches changes (polled every 50 ms):
//   PULTRA-DRIVER state<TAB>login=<0|1><TAB>ok=<0|1><TAB>profiles=<a,b,...><TAB>profile=<name>
//                       <TAB>status=<text><TAB>admin=<0|1><TAB>boxes=<text|text...><TAB>main=<0|1>
//                       <TAB>desktop=<desktop file name><TAB>icon=<0|1><TAB>minimised=<0|1>
// login: a login dialog is shown; ok: its OK button is enabled; profiles and profile: its profile box's
// entries and current entry; status: its status line; admin: the administrator's menu item "Change
// Administrator Password..." is shown; boxes: the texts of the message boxes shown; main: the main
// window is shown without a login dialog; desktop and icon: the application's desktop file name and
// whether it has a window icon; minimised: the login dialog is minimised. Tabs and line breaks in
// texts read as blanks.
//
// In, lines on standard input:
//   login<TAB><user name><TAB><password><TAB><address>   types them into the login dialog, presses OK
// answered by "PULTRA-DRIVER done login" or "PULTRA-DRIVER failed login";
//   calls<TAB><n>   n demo calls, one after the other, each as the operator and the demo panel take it:
//                   the panel's Make Call from Extn202, the console's Answer once it rings, Hang Up once
//                   connected, and the next once no call is left; answered by "PULTRA-DRIVER done calls"
//                   or, when a call does not get on within 10 s, "PULTRA-DRIVER failed calls <made>";
//   minimise        minimises the shown login dialog, as its title bar's button does; answered by
//                   "PULTRA-DRIVER done minimise" or "PULTRA-DRIVER failed minimise";
//   quiet           stops the polling: no more state lines (nor steps), so that the driver costs the
//                   idle program nothing; answered by "PULTRA-DRIVER done quiet".
//
// Or steps from the environment, for a program that a script starts without a standard input:
// PULTRA_DRIVER_STEPS holds commands separated by ";", each taken as soon as it can be; then every
// message box the program shows is answered No, so that nothing is saved behind the test's back:
//   login<TAB>...  as above, once a login dialog is shown
//   cancel         Cancel in the shown login dialog
//   exit[<TAB><class>]  File > Exit, once the main window is shown without a login dialog (and a
//                  window of that class is shown, such as the demo panel TFormDemoEngine)
//   calls<TAB><n>  as above; the next step waits until they are over
//   rows<TAB><view><TAB><n>  once the item view of that object name shows at least n rows
//   type<TAB><text>  the text typed into the search box, a key at a time; each key's handling is
//                  reported as "PULTRA-DRIVER key <ms>"
//   stalls         reports "PULTRA-DRIVER stalls max=<ms>", the GUI thread's longest stall since the
//                  last report, and starts again
//   sleep<TAB><ms> waits that long (while the stall watch runs)
// Each step taken is reported as "PULTRA-DRIVER done <command>".
//
// With PULTRA_DRIVER_STALLS=<ms> a timer ticks every 5 ms in the GUI thread and reports each tick
// that came that much or more late as "PULTRA-DRIVER stall <ms>".
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

class TConsoleDriver : public QObject {
    Q_OBJECT
public:
    TConsoleDriver();

private:
    void Report();
    void ReadCommands();
    // Whether the command could be taken now; the steps of the environment wait until it can.
    bool Take(const QByteArray &line);
    void Run(const QByteArray &line);
    void TakeSteps();
    static void Send(const QString &line);

    // The demo calls of the command "calls": one step per tick until `m_CallsLeft` is 0.
    void StartCalls(int count);
    void StepCall();

    void Tick();

    QTimer *m_Timer;
    QTimer *m_CallTimer;
    QTimer *m_Heartbeat = nullptr;
    QElapsedTimer m_Clock;
    qint64 m_LastTick = 0;
    qint64 m_MaxStall = 0;
    int m_StallReport = 0;
    qint64 m_SleepUntil = -1;
    QSocketNotifier *m_Input;
    int m_CallsLeft = 0;
    int m_CallsMade = 0;
    int m_CallStep = 0;
    qint64 m_CallStepSince = 0;
    QByteArray m_Pending;
    QString m_LastState;
    QList<QByteArray> m_Steps;
    bool m_StepsGiven = false;
};

class TConsoleDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ConsoleDriverPlugin.json")
public:
    QObject *create(const QString &name, const QString &spec) override;
};
