#pragma once
// One line key of the key-mode view: two LEDs and four text panels. Nothing gives a line key a
// call, so the frame shows its idle state: LEDs in the off colour, empty panels. GUI thread only.
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class TCall;
class TComponent;

class TLineControl : public QWidget {
public:
    TLineControl(QWidget *parent, TComponent *owner, const QString &name);

    QFrame *LineControlPanel;
    QFrame *RedLed;
    QFrame *GreenLed;
    QLabel *DisplayPanel1a;
    QLabel *DisplayPanel2a;
    QLabel *DisplayPanel1b;
    QLabel *DisplayPanel2b;

    void UpdateAll();
    void UpdateLedModes();
    // The LED timer's ticks: style 1 with its fast and slow phase, style 2 with three phase flags.
    void UpdateLedsStyle1(bool fastPhase, bool slowPhase);
    void UpdateLedsStyle2(bool phase1, bool phase2, bool phase3);
    void UpdateDuration();
    void FrameResize();

    TCall *LineCall() const { return m_LineCall; }
    int Duration() const { return m_Duration; }
    int RedLedMode() const { return m_RedLedMode; }
    int GreenLedMode() const { return m_GreenLedMode; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void PaintLeds();

    TCall *m_LineCall = nullptr;
    int m_Duration = 0;
    int m_RedLedMode = 0;
    int m_GreenLedMode = 0;
};
