#pragma once
// The searching window of a discovery: it shows that something is going on and closes itself once
// the wait is over.
#include <QDialog>

class QProgressBar;
class QTimer;
class TComponent;

class TFormHollexBrowse : public QDialog {
    Q_OBJECT
public:
    explicit TFormHollexBrowse(QWidget *owner = nullptr);
    ~TFormHollexBrowse() override;

    // Seconds the window stays; with 0 it never closes by itself.
    int Wait() const { return m_Wait; }
    void SetWait(int seconds) { m_Wait = seconds; }
    int ShowModal() { return exec(); }

    QProgressBar *Animate;
    QTimer *WaitTimer;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void WaitTimerTimer();
    void RestoreCursor();

    TComponent *m_Component;
    int m_Wait = 0;
    bool m_CursorSet = false;
};
