#include "console/mainform/DataFileRouter.h"

#include "console/mainform/StatusBarController.h"
#include "engine/Korvo.h"

TDataFileRouter::TDataFileRouter(TDataFileRouterHost &host) : m_Host(host) {}

TDataFileRouter::~TDataFileRouter() {
    UnbindKorvoEvents();
}

void TDataFileRouter::BindKorvoEvents() {
    TKorvo *korvo = gp_Korvo;
    if (!korvo)
        return;
    if (m_Korvo != korvo)
        UnbindKorvoEvents();
    m_Korvo = korvo;
    korvo->OnTFTPUserList8 = [this](TKorvo *, const std::uint8_t *data, int len) { KorvoTFTPUser8List(data, len); };
    korvo->OnTFTPHuntList = [this](TKorvo *, const std::uint8_t *data, int len) { KorvoTFTPHuntList(data, len); };
    korvo->OnTFTPDirList = [this](TKorvo *, const std::uint8_t *data, int len) { KorvoTFTPDirList(data, len); };
    korvo->OnBLFBroadcast = [this](TKorvo *, const std::uint8_t *data, int len) { KorvoBLFBroadcast(data, len); };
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
        m_Host.StatusBarArea().KorvoTFTPPultraAddresses(data, len);
    };
    korvo->OnTFTPLoginHistory = [this](TKorvo *, const std::uint8_t *data, int len) {
        m_Host.StatusBarArea().KorvoTFTPLoginHistory(data, len);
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

void TDataFileRouter::OwnerNotThere(const char *what) const {
    m_Host.Trace("%s: not there yet", what);
}

void TDataFileRouter::KorvoTFTPUser8List(const std::uint8_t *, int) {
    OwnerNotThere("KorvoTFTPUser8List");
}

void TDataFileRouter::KorvoTFTPHuntList(const std::uint8_t *, int) {
    OwnerNotThere("KorvoTFTPHuntList");
}

void TDataFileRouter::KorvoTFTPDirList(const std::uint8_t *, int) {
    OwnerNotThere("KorvoTFTPDirList");
}

void TDataFileRouter::KorvoBLFBroadcast(const std::uint8_t *, int) {
    OwnerNotThere("KorvoBLFBroadcast");
}

void TDataFileRouter::KorvoTFTPError(const std::string &cmd, const std::string &) {
    m_Host.Trace("KorvoTFTPError: %s: not there yet", cmd.c_str());
}

void TDataFileRouter::KorvoTFTPUserDefine(const std::string &cmd, const std::uint8_t *, int) {
    m_Host.Trace("KorvoTFTPUserDefine: %s: not there yet", cmd.c_str());
}

void TDataFileRouter::KorvoSimpleConfList(const std::uint8_t *, int) {
    OwnerNotThere("KorvoSimpleConfList");
}

void TDataFileRouter::KorvoEnhancedConfList(const std::uint8_t *, int) {
    OwnerNotThere("KorvoEnhancedConfList");
}

void TDataFileRouter::KorvoTFTPEnhancedConfURL(const std::uint8_t *, int) {
    OwnerNotThere("KorvoTFTPEnhancedConfURL");
}
