#include "console/mainform/history/CallHistoryController.h"

#include "console/calls/CallHistoryListModel.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/session/SessionController.h"
#include "console/mainform/statusbar/StatusBarController.h"
#include "console/settings/Templatesettings.h"
#include "engine/Call.h"

#include <QEvent>
#include <QTreeView>

namespace {

// Keeps the frame over the whole held-calls panel as the panel is resized; the panel's layout holds
// the held calls, which the frame covers while it shows.
class TCoverPanel : public QObject {
public:
    TCoverPanel(QWidget *panel, QWidget *cover) : QObject(cover), m_Panel(panel), m_Cover(cover) {
        panel->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_Panel && event->type() == QEvent::Resize)
            m_Cover->setGeometry(m_Panel->rect());
        return false;
    }

private:
    QWidget *m_Panel;
    QWidget *m_Cover;
};

} // namespace

TCallHistoryController::TCallHistoryController(TCallHistoryControllerHost &host,
                                               const TCallHistoryControls &ui, TCallFrameHost &frames,
                                               TSessionController &session, TStatusBarController &statusBar)
    : m_Host(host), m_Ui(ui), m_Frames(frames), m_Session(session), m_StatusBar(statusBar) {}

void TCallHistoryController::ShowStatusMessage(const QString &text) {
    m_StatusBar.ShowStatusMessage(text);
}

QString TCallHistoryController::GetProfileDirPath() {
    return m_Session.GetProfileDirPath();
}

TCallHistoryController::~TCallHistoryController() {
    FreeFrame();
}

void TCallHistoryController::MakeFrame() {
    if (m_CallHistory)
        return;
    QWidget *panel = m_Ui.HeldCallsPanel;
    m_CallHistory = new TCallHistory(m_Host.WindowComponent(), panel, m_Frames, *this);
    // Opaque, so that none of the held calls shows through beside the tabs.
    m_CallHistory->setAutoFillBackground(true);
    new TCoverPanel(panel, m_CallHistory);
    m_CallHistory->hide();
}

void TCallHistoryController::ShowFrame(bool shown) {
    MakeFrame();
    if (shown) {
        m_CallHistory->setGeometry(m_CallHistory->parentWidget()->rect());
        m_CallHistory->raise();
    }
    m_CallHistory->setVisible(shown);
}

void TCallHistoryController::FreeFrame() {
    delete m_CallHistory.data();
    m_CallHistory = nullptr;
}

void TCallHistoryController::LoadCallHistory() {
    // The start-up login runs before the window's start-up makes the frame: without it here the first
    // session would never read the stored lists, and its first save would overwrite them.
    MakeFrame();
    if (gp_TemplateSettings)
        m_CallHistory->SetRetentionDays(gp_TemplateSettings->RetentionPeriod);
    // After a lost link the lists hold the calls since the last save, which the files do not.
    const QString folder = GetProfileDirPath();
    if (m_LoadedFolder == folder)
        return;
    m_CallHistory->LoadHistory();
    m_LoadedFolder = folder;
}

void TCallHistoryController::FollowProfileFolder() {
    if (!m_CallHistory)
        return;
    const TCallHistoryListModel *all = m_CallHistory->Model(TCallHistory::AllList);
    if (all && all->Count() > 0) {
        m_LoadedFolder = GetProfileDirPath();
        return;
    }
    LoadCallHistory();
}

void TCallHistoryController::SaveCallHistory() {
    if (m_CallHistory)
        m_CallHistory->SaveHistory();
}

QTreeView *TCallHistoryController::ListView(THistoryList list) const {
    switch (list) {
    case THistoryList::In:
        return m_CallHistory->InLstView;
    case THistoryList::Out:
        return m_CallHistory->OutLstView;
    case THistoryList::Missed:
        return m_CallHistory->MissedLstView;
    case THistoryList::All:
        return m_CallHistory->AllLstView;
    }
    return nullptr;
}

void TCallHistoryController::AddCallToHistoryList(THistoryList list, TCall *call) {
    if (m_CallHistory && call)
        m_CallHistory->AddCallToList(ListView(list), call);
}

void TCallHistoryController::RemoveCallFromHistoryList(THistoryList list, TCall *call) {
    if (m_CallHistory && call)
        m_CallHistory->RemoveHistoryItem(call->Id(), ListView(list));
}

void TCallHistoryController::UpdateCallTag(TCall *call) {
    if (m_CallHistory)
        m_CallHistory->UpdateCallTag(call);
}

void TCallHistoryController::UpdateLanguage() {
    if (m_CallHistory)
        m_CallHistory->UpdateLanguage();
}

void TCallHistoryController::ShowMissedCallCount() {
    if (m_CallHistory)
        m_CallHistory->ShowMissedCallCount();
}
