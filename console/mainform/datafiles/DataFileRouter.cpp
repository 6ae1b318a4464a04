#include "console/mainform/datafiles/DataFileRouter.h"

#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/conferences/ConferenceView.h"
#include "console/mainform/directorysources/DirectorySources.h"
#include "console/mainform/directoryview/DirectoryView.h"
#include "console/mainform/session/SessionController.h"
#include "console/mainform/statusbar/StatusBarController.h"
#include "console/people/BLFMgrFrame.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// The search box's click, which a line edit has no signal for.
class TClickFilter : public QObject {
public:
    TClickFilter(QObject *parent, std::function<void()> onClick)
        : QObject(parent), m_OnClick(std::move(onClick)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_OnClick();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_OnClick;
};

} // namespace

TDataFileRouter::TDataFileRouter(TDataFileRouterHost &host, const TDataFileRouterControls &ui)
    : m_Host(host), m_Ui(ui) {}

bool TDataFileRouter::FirstBLFBroadcast() const {
    return m_Areas.Session && m_Areas.Session->FirstBLFBroadcast();
}

void TDataFileRouter::SetFirstBLFBroadcast(bool on) {
    if (m_Areas.Session)
        m_Areas.Session->SetFirstBLFBroadcast(on);
}

QString TDataFileRouter::SelectedSearchUserName() const {
    return m_Areas.DirectoryView ? m_Areas.DirectoryView->SelectedSearchUserName() : QString();
}

int TDataFileRouter::SearchResultCount() const {
    return m_Areas.DirectoryView ? m_Areas.DirectoryView->SearchResultCount() : 0;
}

int TDataFileRouter::DirectoryPanel() const {
    return m_Areas.DirectoryView ? m_Areas.DirectoryView->DirectoryPanel() : 0;
}

int TDataFileRouter::DirectoryViewMode() const {
    return m_Areas.DirectorySources ? m_Areas.DirectorySources->DirectoryViewMode() : 0;
}

TCall *TDataFileRouter::CurrentCall() const {
    return m_Areas.Calls ? m_Areas.Calls->GetCurrentCall() : nullptr;
}

void TDataFileRouter::UpdateCallControls() {
    if (m_Areas.Calls)
        m_Areas.Calls->UpdateCallControls();
}

void TDataFileRouter::ProcessLampHuntList(const QString &text) {
    if (TBLFManager *lamps = m_Host.BLFManager())
        lamps->ProcessHuntList(text);
}

void TDataFileRouter::RefreshActiveBLFListView() {
    m_Host.Trace("TPultraForm::RefreshActiveBLFListView");
    if (TBLFManager *lamps = m_Host.BLFManager())
        lamps->RefreshActiveBLFListView();
}

void TDataFileRouter::UpdateLampUser(const QString &number1, const QString &number2, int newMessages,
                                     const QString &forwardNumber, const QString &callDirection,
                                     const QString &otherParty, bool forwardAll) {
    m_Host.Trace("TPultraForm::BLFUpdateUserInfo(%s)", number1.toUtf8().constData());
    if (TBLFManager *lamps = m_Host.BLFManager())
        lamps->UpdateUserInfo(number1, number2, newMessages, forwardNumber, callDirection, otherParty,
                              forwardAll);
}

TDataFileRouter::~TDataFileRouter() {
    UnbindKorvoEvents();
}

void TDataFileRouter::BindEngineEvents() {
    TTelephonyEngine *engine = m_Host.Engine();
    if (!engine)
        return;
    engine->OnRefreshConfig = [this](QObject *) { TelephonyEngineRefreshConfig(); };
    engine->OnGroupServiceStatusChanged = [this](QObject *, const QString &group, int reason) {
        TelephonyEngineGroupServiceStatusChanged(group, reason);
    };
    QLineEdit *search = m_Ui.SearchEditBox;
    search->installEventFilter(new TClickFilter(search, [this] { SearchEditBoxClick(); }));
}

void TDataFileRouter::BindKorvoEvents() {
    TKorvo *korvo = gp_Korvo;
    if (!korvo)
        return;
    if (m_Korvo != korvo)
        UnbindKorvoEvents();
    m_Korvo = korvo;
    korvo->OnTFTPUserList8 = [this](TKorvo *, const std::uint8_t *data, int len) {
        KorvoTFTPUser8List(data, len);
    };
    korvo->OnTFTPHuntList = [this](TKorvo *, const std::uint8_t *data, int len) {
        KorvoTFTPHuntList(data, len);
    };
    korvo->OnTFTPDirList = [this](TKorvo *, const std::uint8_t *data, int len) {
        KorvoTFTPDirList(data, len);
    };
    korvo->OnBLFBroadcast = [this](TKorvo *, const std::uint8_t *data, int len) {
        KorvoBLFBroadcast(data, len);
    };
    korvo->OnTFTPError = [this](TKorvo *, const std::string &cmd, const std::string &reason) {
        KorvoTFTPError(cmd, reason);
    };
    korvo->OnTFTPUserDefine = [this](TKorvo *, const std::string &cmd, const std::uint8_t *data, int len) {
        KorvoTFTPUserDefine(cmd, data, len);
    };
    korvo->OnTFTPSimpleConfList = [this](TKorvo *, const std::uint8_t *data, int len) {
        KorvoSimpleConfList(data, len);
    };
    korvo->OnTFTPEnhancedConfList = [this](TKorvo *, const std::uint8_t *data, int len) {
        KorvoEnhancedConfList(data, len);
    };
    korvo->OnTFTPEnhancedConfURL = [this](TKorvo *, const std::uint8_t *data, int len) {
        KorvoTFTPEnhancedConfURL(data, len);
    };
    korvo->OnTFTPPultraAddresses = [this](TKorvo *, const std::uint8_t *data, int len) {
        m_Areas.StatusBar->KorvoTFTPPultraAddresses(data, len);
    };
    korvo->OnTFTPLoginHistory = [this](TKorvo *, const std::uint8_t *data, int len) {
        m_Areas.StatusBar->KorvoTFTPLoginHistory(data, len);
    };
}

void TDataFileRouter::UnbindKorvoEvents() {
    TKorvo *korvo = m_Korvo;
    m_Korvo = nullptr;
    if (!korvo)
        return;
    korvo->OnTFTPUserList8 = nullptr;
    korvo->OnTFTPHuntList = nullptr;
    korvo->OnTFTPDirList = nullptr;
    korvo->OnBLFBroadcast = nullptr;
    korvo->OnTFTPError = nullptr;
    korvo->OnTFTPUserDefine = nullptr;
    korvo->OnTFTPSimpleConfList = nullptr;
    korvo->OnTFTPEnhancedConfList = nullptr;
    korvo->OnTFTPEnhancedConfURL = nullptr;
    korvo->OnTFTPPultraAddresses = nullptr;
    korvo->OnTFTPLoginHistory = nullptr;
}

void TDataFileRouter::KorvoSimpleConfList(const std::uint8_t *pData, int len) {
    if (TConferenceView *view = m_Areas.Conferences)
        view->KorvoSimpleConfList(pData, len);
}

void TDataFileRouter::KorvoEnhancedConfList(const std::uint8_t *pData, int len) {
    if (TConferenceView *view = m_Areas.Conferences)
        view->KorvoEnhancedConfList(pData, len);
}

void TDataFileRouter::KorvoTFTPEnhancedConfURL(const std::uint8_t *pData, int len) {
    if (TConferenceView *view = m_Areas.Conferences)
        view->KorvoTFTPEnhancedConfURL(pData, len);
}
