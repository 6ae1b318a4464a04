/*
 * Passes the phone connection's replies to handlers here, some of which re-emit them as Qt
 * signals, and gives null-tolerant access to the search view and lamp field. Data replies go
 * through InTurn, which runs the handler at once unless m_Lists is busy and otherwise queues it
 * with a copy of the bytes. BindKorvoEvents remembers the object it bound, so UnbindKorvoEvents
 * clears the callbacks on that same object.
 */
#include "console/mainform/datafiles/DataFileRouter.h"

#include "console/mainform/PultraFormControls.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/Directory.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"

TDataFileRouter::TDataFileRouter(TDataFileRouterHost &host, TDataFileRouterReads &reads)
    : m_Host(host), m_Reads(reads) {}

// Asked of m_Reads on each call, not cached, so the accessors below follow a view that appears or
// goes and fall back to null, empty or 0 without one.
TReplySearchView *TDataFileRouter::SearchView() const {
    return m_Reads.ReplySearchView();
}

TUserDetailPanel *TDataFileRouter::UserDetailPanel() const {
    TReplySearchView *view = SearchView();
    return view ? view->UserDetailPanel() : nullptr;
}

TGroupDetailPanel *TDataFileRouter::GroupDetailPanel() const {
    TReplySearchView *view = SearchView();
    return view ? view->GroupDetailPanel() : nullptr;
}

QString TDataFileRouter::SelectedSearchUserName() const {
    TReplySearchView *view = SearchView();
    return view ? view->SelectedSearchUserName() : QString();
}

int TDataFileRouter::SearchResultCount() const {
    TReplySearchView *view = SearchView();
    return view ? view->SearchResultCount() : 0;
}

int TDataFileRouter::DirectoryPanel() const {
    TReplySearchView *view = SearchView();
    return view ? view->DirectoryPanel() : 0;
}

void TDataFileRouter::ProcessLampHuntList(const QString &text) {
    if (TBLFManager *lamps = m_Reads.ReplyLampField())
        lamps->ProcessHuntList(text);
}

void TDataFileRouter::RefreshActiveBLFListView() {
    m_Host.Trace("TPultraForm::RefreshActiveBLFListView");
    if (TBLFManager *lamps = m_Reads.ReplyLampField())
        lamps->RefreshActiveBLFListView();
}

void TDataFileRouter::UpdateLampUser(const QString &number1, const QString &number2, int newMessages,
                                     const QString &forwardNumber, const QString &callDirection,
                                     const QString &otherParty, bool forwardAll) {
    // Traced before the lamp lookup, so the call is logged even without a lamp field; the
    // temporary UTF-8 buffer lives until the statement ends.
    m_Host.Trace("TPultraForm::BLFUpdateUserInfo(%s)", number1.toUtf8().constData());
    if (TBLFManager *lamps = m_Reads.ReplyLampField())
        lamps->UpdateUserInfo(number1, number2, newMessages, forwardNumber, callDirection, otherParty,
                              forwardAll);
}

TDataFileRouter::~TDataFileRouter() {
    // The bound callbacks capture this, so they must be cleared before the object goes.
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
}

void TDataFileRouter::BindKorvoEvents() {
    TKorvo *korvo = gp_Korvo;
    if (!korvo)
        return;
    // Rebinding the same object skips the unbind, which would also stop m_Lists; a first bind goes
    // through it with no callbacks to clear.
    if (m_Korvo != korvo)
        UnbindKorvoEvents();
    m_Korvo = korvo;
    // Every event keeps its turn behind a list that is being read.
    const auto inTurn = [this](void (TDataFileRouter::*handler)(const std::uint8_t *, int),
                               bool list = false) {
        // Handler and flag are captured by value because the callback outlives this function.
        return [this, handler, list](TKorvo *, const std::uint8_t *data, int len) {
            InTurn(
                data, len, [this, handler](const std::uint8_t *d, int l) { (this->*handler)(d, l); }, list);
        };
    };
    korvo->OnTFTPUserList8 = inTurn(&TDataFileRouter::KorvoTFTPUser8List, true);
    korvo->OnTFTPHuntList = inTurn(&TDataFileRouter::KorvoTFTPHuntList, true);
    korvo->OnTFTPDirList = inTurn(&TDataFileRouter::KorvoTFTPDirList, true);
    korvo->OnBLFBroadcast = inTurn(&TDataFileRouter::KorvoBLFBroadcast);
    // Errors go straight to Defer without the Busy check; both strings are captured by value
    // because the references may not outlast the event.
    korvo->OnTFTPError = [this](TKorvo *, const std::string &cmd, const std::string &reason) {
        m_Lists.Defer([this, cmd, reason] { KorvoTFTPError(cmd, reason); });
    };
    korvo->OnTFTPUserDefine = [this](TKorvo *, const std::string &cmd, const std::uint8_t *data, int len) {
        InTurn(data, len, [this, cmd](const std::uint8_t *d, int l) { KorvoTFTPUserDefine(cmd, d, l); });
    };
    korvo->OnTFTPSimpleConfList = inTurn(&TDataFileRouter::KorvoSimpleConfList);
    korvo->OnTFTPEnhancedConfList = inTurn(&TDataFileRouter::KorvoEnhancedConfList);
    korvo->OnTFTPEnhancedConfURL = inTurn(&TDataFileRouter::KorvoTFTPEnhancedConfURL);
    korvo->OnTFTPPultraAddresses = [this](TKorvo *, const std::uint8_t *data, int len) {
        InTurn(data, len, [this](const std::uint8_t *d, int l) { emit PultraAddressesReceived(d, l); });
    };
    korvo->OnTFTPLoginHistory = [this](TKorvo *, const std::uint8_t *data, int len) {
        InTurn(data, len, [this](const std::uint8_t *d, int l) { emit LoginHistoryReceived(d, l); });
    };
}

void TDataFileRouter::InTurn(const std::uint8_t *pData, int len,
                             std::function<void(const std::uint8_t *, int)> handle, bool listReply) {
    // With no list being read, the handler works on the caller's buffer directly and nothing is
    // copied.
    if (!m_Lists.Busy()) {
        handle(pData, len);
        return;
    }
    // The caller's buffer may be gone when the deferred handler runs, so the bytes are copied;
    // null data or a non-positive length copies none. Sharing the vector lets copies of the
    // closure use one buffer.
    auto bytes =
        std::make_shared<const std::vector<std::uint8_t>>(pData, pData + (pData && len > 0 ? len : 0));
    m_Lists.Defer([bytes, len, handle = std::move(handle)] { handle(bytes->data(), len); }, listReply);
}

void TDataFileRouter::UnbindKorvoEvents() {
    // No list reply is handled once the events are unbound: the lists may go next.
    m_Lists.Stop();
    // The remembered object is used because gp_Korvo may have changed since binding; clearing the
    // member first makes a repeated call end after the stop.
    TKorvo *korvo = m_Korvo;
    m_Korvo = nullptr;
    if (!korvo)
        return;
    // This list must match the events set in BindKorvoEvents; one left out would keep calling into
    // this router after it is gone.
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

// The pointer is only borrowed: on a deferred reply the bytes go with the closure, so a receiver
// that needs them later must copy them.
void TDataFileRouter::KorvoSimpleConfList(const std::uint8_t *pData, int len) {
    emit SimpleConferenceListReceived(pData, len);
}

void TDataFileRouter::KorvoEnhancedConfList(const std::uint8_t *pData, int len) {
    emit EnhancedConferenceListReceived(pData, len);
}

void TDataFileRouter::KorvoTFTPEnhancedConfURL(const std::uint8_t *pData, int len) {
    emit EnhancedConferenceUrlReceived(pData, len);
}
