#include "engine/Korvo.h"

#include "engine/DemoEngineHooks.h"
#include "engine/LinkOpener.h"
#include "engine/TFTPThread.h"
#include "engine/TraceLog.h"
#include "engine/Version.h"

#include <cstdarg>
#include <cstdio>

TKorvo *gp_Korvo = nullptr;

namespace {

std::string Text8(const QString &text) {
    return text.toUtf8().toStdString();
}

} // namespace

TKorvo::TKorvo(QObject *owner) : QObject(owner), TTraced(&m_Debug), m_Version(PackageVersion()) {
    OpenTraceLog();
    TraceForce("********** Ovarn data-file client %s **********", m_Version.toUtf8().constData());
}

TKorvo::~TKorvo() {
    if (m_Thread) {
        m_Thread->Quit();
        m_Thread->Terminate();
        // Keeps serving the thread's deliveries to the GUI thread while it waits.
        m_Thread->WaitFor();
        m_Thread.reset();
    }
    m_Started = false;
    if (gp_Korvo == this)
        gp_Korvo = nullptr;
    CloseTraceLog();
}

int TKorvo::Queued() const {
    return m_Thread && m_Thread->Serving() ? m_Thread->GetQueued() : -1;
}

void TKorvo::fWriteDemoMode(bool value) {
    if (m_DemoEngine && value) {
        TDemoEngineHooks::GetDemoEngine(this);
        m_DemoEngine->RegisterKorvo(this);
    }
    m_DemoMode.store(value);
}

void TKorvo::fWriteDebug(bool value) {
    m_Debug.store(value);
    if (m_Thread)
        m_Thread->SetDebug(value);
}

void TKorvo::fWritePBXAddress(const QString &value) {
    m_PBXAddress = value;
    Start();
}

void TKorvo::fWriteTimeout(int seconds) {
    m_Timeout = seconds;
    if (m_Thread)
        m_Thread->SetTimeout(seconds);
}

void TKorvo::SetPasswordBytes(std::string_view bytes) {
    m_PasswordBytes = bytes;
    m_PasswordIsBytes = true;
}

void TKorvo::SetPasswordText(std::string_view utf8) {
    m_PasswordBytes = utf8;
    m_PasswordIsBytes = false;
}

void TKorvo::fWritePassword(const QString &value) {
    m_PasswordBytes.AssignText(value);
    m_PasswordIsBytes = false;
}

QString TKorvo::fReadPassword() const {
    const std::string_view bytes = m_PasswordBytes.View();
    const auto size = static_cast<qsizetype>(bytes.size());
    return m_PasswordIsBytes ? QString::fromLatin1(bytes.data(), size)
                             : QString::fromUtf8(bytes.data(), size);
}

void TKorvo::SetReplyTimeout(int seconds) {
    m_ReplyTimeout = seconds < 0 ? 0 : seconds;
    if (m_Thread)
        m_Thread->SetReplyTimeout(m_ReplyTimeout);
}

void TKorvo::Start() {
    if (m_Started)
        return;
    m_Started = true;
    try {
        m_Thread = std::make_unique<TTFTPThread>(this, Text8(m_PBXAddress), Text8(m_PBXInstance),
                                                 m_UseSecureCommunication, Text8(m_UserName),
                                                 m_PasswordBytes.View(), PBXSecurePort, PBXPort);
        m_Thread->SetDebug(m_Debug.load());
        m_Thread->SetReplyTimeout(m_ReplyTimeout);
        m_Thread->Start();
    } catch (...) {
        m_Thread.reset();
        m_Started = false;
        throw;
    }
}

TLinkRequest TKorvo::LinkRequest(const QString &address) const {
    // As the data-file thread opens it.
    TLinkRequest request;
    request.Address = Text8(address);
    request.Port = m_UseSecureCommunication ? PBXSecurePort : PBXPort;
    request.Instance = Text8(m_PBXInstance);
    request.Type = m_UseSecureCommunication ? WEBSOCKET_TLS : WEBSOCKET_TCP;
    request.UserName = Text8(m_UserName);
    request.Password = m_PasswordBytes;
    return request;
}

void TKorvo::Stop() {
    Trace("TKorvo::Stop() called");
    m_Started = false;
    if (m_Thread) {
        m_Thread->Quit();
        // Also cuts short the thread's own pauses (configuration request, broadcast change).
        m_Thread->Terminate();
        Trace("TKorvo::Stop() Quit message sent");
        Trace("TKorvo::Stop() waiting for thread termination");
        m_Thread->WaitFor();
        Trace("TKorvo::Stop() thread terminated");
        m_Thread.reset();
        Trace("TKorvo::Stop() thread deleted");
    }
    Trace("TKorvo::Stop() complete");
}

void TKorvo::ResetTFTP() {
    if (m_Thread)
        m_Thread->Reset();
}

bool TKorvo::CheckTFTPThread() {
    if (!m_Thread || !m_Thread->Serving())
        return false;
    m_Thread->SetAddress(Text8(m_PBXAddress));
    return true;
}

void TKorvo::Refused(const std::string &cmd, const char *why) {
    // Written whatever the trace switch says: a refused request points at bad data from outside.
    WriteTraceLine(FormatTraceText(512, "<---TFTP Request refused: %s (%s)", cmd.c_str(), why));
}

bool TKorvo::Queue(const std::string &cmd, const std::string &file, const TFTPUserDefineCallback &callback) {
    if (!CheckTFTPThread())
        return false;
    return m_Thread->QueueRequest(cmd, file, callback);
}

bool TKorvo::Request(TFTP::TCommand command) {
    const TFTP::TRequestKind &kind = TFTP::RequestKind(command);
    return Queue(kind.Name, kind.File, nullptr);
}

bool TKorvo::Request(TFTP::TCommand command, const QString &argument) {
    const TFTP::TRequestKind &kind = TFTP::RequestKind(command);
    const std::string arg = Text8(argument);
    if (!TFTP::IsSafeArgument(arg)) {
        Refused(kind.Name, "argument not allowed");
        return false;
    }
    return Queue(kind.Name, std::string(kind.File) + "/" + arg, nullptr);
}

bool TKorvo::TFTPWhoIs() {
    return Request(TFTP::TCommand::WhoIs);
}
bool TKorvo::HollexBrowse() {
    return Request(TFTP::TCommand::Browse);
}
bool TKorvo::HollexSysConfig() {
    return Request(TFTP::TCommand::SysConfig);
}

bool TKorvo::HollexConfig() {
    const TFTP::TRequestKind &kind = TFTP::RequestKind(TFTP::TCommand::Config);
    const std::string name = TFTP::EncodeConfigName(m_PasswordBytes.View());
    if (!TFTP::IsSafeConfigName(name)) {
        Refused(kind.Name, "configuration name not allowed");
        return false;
    }
    // The phone system names these files with at most 71 characters.
    const std::string file = (std::string(kind.File) + "/" + name).substr(0, 71);
    return Queue(kind.Name, file, nullptr);
}

bool TKorvo::TFTPUserList() {
    return Request(TFTP::TCommand::UserList);
}
bool TKorvo::TFTPUserList2() {
    return Request(TFTP::TCommand::UserList2);
}
bool TKorvo::TFTPUserList8() {
    return Request(TFTP::TCommand::UserList8);
}
bool TKorvo::TFTPHuntList() {
    return Request(TFTP::TCommand::HuntList);
}
bool TKorvo::TFTPPultraAddresses() {
    return Request(TFTP::TCommand::PultraAddresses);
}
bool TKorvo::TFTPLoginHistory(const QString &userName) {
    return Request(TFTP::TCommand::LoginHistory, userName);
}
bool TKorvo::TFTPDirList() {
    return Request(TFTP::TCommand::DirList);
}
bool TKorvo::TFTPAccountCode() {
    return Request(TFTP::TCommand::AccountCode);
}
bool TKorvo::TFTPUserInfo(const QString &user) {
    return Request(TFTP::TCommand::UserInfo, user);
}
bool TKorvo::TFTPUserInfo2(const QString &user) {
    return Request(TFTP::TCommand::UserInfo2, user);
}
bool TKorvo::TFTPUserInfo3(const QString &user) {
    return Request(TFTP::TCommand::UserInfo3, user);
}
bool TKorvo::TFTPMemberOf(const QString &user) {
    return Request(TFTP::TCommand::MemberOf, user);
}
bool TKorvo::TFTPHuntInfo(const QString &group) {
    return Request(TFTP::TCommand::HuntInfo, group);
}
bool TKorvo::TFTPHuntCallList(const QString &group) {
    return Request(TFTP::TCommand::HuntCallList, group);
}
bool TKorvo::TFTPCallInfo(const QString &call) {
    return Request(TFTP::TCommand::CallInfo, call);
}
bool TKorvo::TFTPSimpleConfList() {
    return Request(TFTP::TCommand::SimpleConfList);
}
bool TKorvo::TFTPEnhancedConfList() {
    return Request(TFTP::TCommand::EnhConfList);
}
bool TKorvo::TFTPConfMemberList(const QString &conference) {
    return Request(TFTP::TCommand::ConfMemberList, conference);
}
bool TKorvo::TFTPEnhancedConfURL() {
    return Request(TFTP::TCommand::EnhConfURL);
}

bool TKorvo::TFTPUserDefine(const std::string &cmd, const std::string &file,
                            const TFTPUserDefineCallback &callback) {
    return Queue(cmd, file, callback);
}

bool TKorvo::TFTPUserDefine(const std::string &cmd, const std::string &file, const std::string &argument) {
    if (argument.empty())
        return Queue(cmd, file, nullptr);
    if (!TFTP::IsSafeArgument(argument)) {
        Refused(cmd, "argument not allowed");
        return false;
    }
    return Queue(cmd, file + "/" + argument, nullptr);
}

void TKorvo::ProcessTFTPReply(const std::string &cmd, uint32_t sourceAddress, const uint8_t *data, int len,
                              const TFTPUserDefineCallback &callback) {
    Trace("--->Process TFTP Reply: %s", cmd.c_str());
    // Copies, so that a handler may rebind its own slot.
    const auto raise = [&](const TFTPCallback &slot) {
        if (TFTPCallback handler = slot)
            handler(this, data, len);
    };
    using TFTP::TCommand;
    switch (TFTP::Classify(cmd)) {
    case TCommand::SysConfig:
        return raise(OnHollexSysConfig);
    case TCommand::Config:
        return raise(OnHollexConfig);
    case TCommand::Browse:
        if (HollexBrowseCallback handler = OnHollexBrowse)
            handler(this, sourceAddress, data, len);
        return;
    case TCommand::MemberOf:
        return raise(OnTFTPMemberOf);
    case TCommand::WhoIs:
        return raise(OnTFTPWhoIs);
    case TCommand::UserList:
        return raise(OnTFTPUserList);
    case TCommand::UserList2:
        return raise(OnTFTPUserList2);
    case TCommand::UserList8:
        return raise(OnTFTPUserList8);
    case TCommand::HuntList:
        return raise(OnTFTPHuntList);
    case TCommand::DirList:
        return raise(OnTFTPDirList);
    case TCommand::UserInfo:
        return raise(OnTFTPUserInfo);
    case TCommand::UserInfo2:
        return raise(OnTFTPUserInfo2);
    case TCommand::UserInfo3:
        return raise(OnTFTPUserInfo3);
    case TCommand::HuntInfo:
        return raise(OnTFTPHuntInfo);
    case TCommand::CallInfo:
        return raise(OnTFTPCallInfo);
    case TCommand::HuntCallList:
        return raise(OnTFTPHuntCallList);
    case TCommand::AccountCode:
        return raise(OnTFTPAccountCode);
    case TCommand::SimpleConfList:
        return raise(OnTFTPSimpleConfList);
    case TCommand::EnhConfList:
        return raise(OnTFTPEnhancedConfList);
    case TCommand::ConfMemberList:
        return raise(OnTFTPConfMemberList);
    case TCommand::EnhConfURL:
        return raise(OnTFTPEnhancedConfURL);
    case TCommand::PultraAddresses:
        return raise(OnTFTPPultraAddresses);
    case TCommand::LoginHistory:
        return raise(OnTFTPLoginHistory);
    case TCommand::UserDefined:
        break;
    }
    if (callback) {
        const TFTPUserDefineCallback own = callback;
        own(this, cmd, data, len);
    } else if (TFTPUserDefineCallback handler = OnTFTPUserDefine) {
        handler(this, cmd, data, len);
    }
}

void TKorvo::ProcessTFTPError(const std::string &cmd, const std::string &reason, int) {
    Trace("--->Process TFTP Error: cmd=%s, reason=%s", cmd.c_str(), reason.c_str());
    if (TFTPErrorCallback handler = OnTFTPError)
        handler(this, cmd, reason);
}

void TKorvo::ProcessBLFBCAST(const uint8_t *data, int len) {
    if (!m_ReceiveBLFBroadcast)
        return;
    if (BLFBCASTCallback handler = OnBLFBroadcast)
        handler(this, data, len);
}
