#pragma once
// The data-file client: fetches the phone system's named data files over channel 2 of the shared link
// and receives its busy-lamp broadcasts on channel 4. Requests are queued and answered one at a time;
// every event is raised in the GUI thread (discovery answers excepted).
#include "engine/TFTPProtocol.h"
#include "engine/TraceLog.h"
#include "platform/Secret.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

class TDemoEngineHooks;
class TTFTPThread;
struct TLinkRequest;

class TKorvo : public QObject, public TTraced {
public:
    explicit TKorvo(QObject *owner = nullptr);
    ~TKorvo() override;
    TKorvo(const TKorvo &) = delete;
    TKorvo &operator=(const TKorvo &) = delete;

    // Properties.
    QString Version() const { return m_Version; }
    void SetVersion(const QString &value) { fWriteVersion(value); }
    bool DemoMode() const { return fReadDemoMode(); }
    void SetDemoMode(bool value) { fWriteDemoMode(value); }
    bool Debug() const { return m_Debug.load(); }
    void SetDebug(bool value) { fWriteDebug(value); }
    QString PBXAddress() const { return m_PBXAddress; }
    // Starts the client; the link's exception passes on when it cannot be opened.
    void SetPBXAddress(const QString &value) { fWritePBXAddress(value); }
    // The link the client opens for this address with the settings it has now, so that it can be
    // opened beforehand off the GUI thread (TLinkOpener); the client then takes it as it starts.
    TLinkRequest LinkRequest(const QString &address) const;
    QString PBXInstance() const { return m_PBXInstance; }
    void SetPBXInstance(const QString &value) { m_PBXInstance = value; }
    QString Password() const { return fReadPassword(); }
    void SetPassword(const QString &value) { fWritePassword(value); }
    // The same from its UTF-8 bytes, without a passing UTF-16 copy.
    void SetPasswordText(std::string_view utf8);
    // The password as 8-bit text, each byte as it is (a text decoded from a configuration file);
    // Password shows it one character per byte. The per-client configuration is named from these.
    void SetPasswordBytes(std::string_view bytes);
    std::string_view PasswordBytes() const { return m_PasswordBytes.View(); }
    QString UserName() const { return m_UserName; }
    void SetUserName(const QString &value) { fWriteUserName(value); }
    int Timeout() const { return m_Timeout; }
    void SetTimeout(int seconds) { fWriteTimeout(seconds); }
    // Seconds a request waits for its reply before it ends with OnTFTPError; 60 by default, 0 for
    // ever. Discovery requests are not timed.
    int ReplyTimeout() const { return m_ReplyTimeout; }
    void SetReplyTimeout(int seconds);
    // Requests in the queue, the outstanding one included; -1 when no thread runs.
    int Queued() const;
    bool ReceiveBLFBroadcast() const { return m_ReceiveBLFBroadcast; }
    void SetReceiveBLFBroadcast(bool value) { m_ReceiveBLFBroadcast = value; }
    TDemoEngineHooks *DemoEngine() const { return m_DemoEngine; }
    void SetDemoEngine(TDemoEngineHooks *engine) { m_DemoEngine = engine; }
    bool UseSecureCommunication() const { return m_UseSecureCommunication; }
    void SetUseSecureCommunication(bool value) { m_UseSecureCommunication = value; }

    // Written by the main window before PBXAddress.
    std::string PBXPort;
    std::string PBXSecurePort;

    // Events.
    TFTPCallback OnTFTPWhoIs;
    TFTPCallback OnTFTPUserList;
    TFTPCallback OnTFTPUserList2;
    TFTPCallback OnTFTPUserList8;
    TFTPCallback OnTFTPHuntList;
    TFTPCallback OnTFTPHuntInfo;
    TFTPCallback OnTFTPHuntCallList;
    TFTPCallback OnTFTPDirList;
    TFTPCallback OnTFTPUserInfo;
    TFTPCallback OnTFTPUserInfo2;
    TFTPCallback OnTFTPUserInfo3;
    TFTPCallback OnTFTPCallInfo;
    TFTPCallback OnTFTPAccountCode;
    TFTPCallback OnTFTPMemberOf;
    TFTPCallback OnTFTPSimpleConfList;
    TFTPCallback OnTFTPEnhancedConfList;
    TFTPCallback OnTFTPConfMemberList;
    TFTPCallback OnTFTPEnhancedConfURL;
    BLFBCASTCallback OnBLFBroadcast;
    TFTPErrorCallback OnTFTPError;
    TFTPUserDefineCallback OnTFTPUserDefine;
    TFTPCallback OnTFTPPultraAddresses;
    TFTPCallback OnTFTPLoginHistory;
    // Discovery and configuration replies; a discovery answer arrives in the data-file thread.
    HollexBrowseCallback OnHollexBrowse;
    TFTPCallback OnHollexConfig;
    TFTPCallback OnHollexSysConfig;

    // Life cycle.
    void Start();
    void Stop();
    void ResetTFTP();

    // Requests: true when queued.
    bool TFTPWhoIs();
    bool HollexBrowse();
    bool HollexSysConfig();
    // "config/" and the scrambled form of Password.
    bool HollexConfig();
    bool TFTPUserList();
    bool TFTPUserList2();
    bool TFTPUserList8();
    bool TFTPHuntList();
    bool TFTPPultraAddresses();
    bool TFTPLoginHistory(const QString &userName);
    bool TFTPDirList();
    bool TFTPAccountCode();
    bool TFTPUserInfo(const QString &user);
    bool TFTPUserInfo2(const QString &user);
    bool TFTPUserInfo3(const QString &user);
    bool TFTPMemberOf(const QString &user);
    bool TFTPHuntInfo(const QString &group);
    bool TFTPHuntCallList(const QString &group);
    bool TFTPCallInfo(const QString &call);
    bool TFTPSimpleConfList();
    bool TFTPEnhancedConfList();
    bool TFTPConfMemberList(const QString &conference);
    bool TFTPEnhancedConfURL();
    // The caller's tag comes back unchanged; without a callback the reply goes to OnTFTPUserDefine.
    bool TFTPUserDefine(const std::string &cmd, const std::string &file,
                        const TFTPUserDefineCallback &callback);
    // The argument, when not empty, is appended after "/".
    bool TFTPUserDefine(const std::string &cmd, const std::string &file, const std::string &argument);

    // Delivery, called by the data-file thread (and for demo mode by the request itself).
    void ProcessTFTPReply(const std::string &cmd, uint32_t sourceAddress, const uint8_t *data, int len,
                          const TFTPUserDefineCallback &callback);
    void ProcessTFTPError(const std::string &cmd, const std::string &reason, int len);
    void ProcessBLFBCAST(const uint8_t *data, int len);

private:
    void fWriteVersion(const QString &) {}
    void fWriteDemoMode(bool value);
    bool fReadDemoMode() const { return m_DemoMode.load(); }
    void fWriteDebug(bool value);
    void fWritePBXAddress(const QString &value);
    void fWritePassword(const QString &value);
    QString fReadPassword() const;
    void fWriteUserName(const QString &value) { m_UserName = value; }
    void fWriteTimeout(int seconds);

    // True when a data-file thread takes requests; hands it the current address and password.
    bool CheckTFTPThread();
    bool Request(TFTP::TCommand command);
    bool Request(TFTP::TCommand command, const QString &argument);
    bool Queue(const std::string &cmd, const std::string &file, const TFTPUserDefineCallback &callback);
    void Refused(const std::string &cmd, const char *why);

    QString m_Version;
    std::atomic<bool> m_DemoMode{false};
    std::atomic<bool> m_Debug{false};
    QString m_PBXAddress;
    QString m_PBXInstance;
    // As 8-bit text; a password set as bytes reads back one character per byte.
    TSecret m_PasswordBytes;
    bool m_PasswordIsBytes = false;
    QString m_UserName;
    int m_Timeout = 2;
    int m_ReplyTimeout = 60;
    bool m_ReceiveBLFBroadcast = false;
    TDemoEngineHooks *m_DemoEngine = nullptr;
    bool m_UseSecureCommunication = false;

    bool m_Started = false;
    std::unique_ptr<TTFTPThread> m_Thread;
};

// The one data-file client of the process, set by the engine that creates it.
extern TKorvo *gp_Korvo;
