/*
 * Takes the data replies that the TKorvo object delivers as events and hands each to the part of
 * the console that uses it. The list replies share a path: stop if the host is terminating, decode
 * the bytes from big-endian UTF-16, fill the global list, tell the directory sources, then see
 * whether the upgrade check can start. User-info replies go to the make-call form, and two others
 * straight to the status bar area. The handlers capture this object, so binding and unbinding must
 * bracket its use.
 */
#include "console/mainform/DataFileRouter.h"

#include "console/calls/Makecall.h"
#include "console/mainform/DirectorySources.h"
#include "console/mainform/SharedLists.h"
#include "console/mainform/StatusBarController.h"
#include "console/people/Directory.h"
#include "console/people/HollexDirectory.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "engine/CommaFieldReader.h"
#include "engine/Korvo.h"

#include <exception>
#include <set>

TDataFileRouter::TDataFileRouter(TDataFileRouterHost &host) : m_Host(host) {}

// The installed handlers hold this object's address, so they have to be gone before it is.
TDataFileRouter::~TDataFileRouter() {
    UnbindKorvoEvents();
}

void TDataFileRouter::BindKorvoEvents() {
    TKorvo *korvo = gp_Korvo;
    if (!korvo)
        return;
    // A different TKorvo loses its handlers before the new one gets them, so one router never
    // listens to two. Binding the same one again just overwrites its handlers.
    if (m_Korvo != korvo)
        UnbindKorvoEvents();
    // Kept because gp_Korvo may have changed by the time of unbinding, which must clear the object
    // that was really bound.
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
        m_Host.StatusBarArea().KorvoTFTPPultraAddresses(data, len);
    };
    korvo->OnTFTPLoginHistory = [this](TKorvo *, const std::uint8_t *data, int len) {
        m_Host.StatusBarArea().KorvoTFTPLoginHistory(data, len);
    };
}

// Forgetting the pointer first makes a second call do nothing. The bound TKorvo must still exist
// here, since its members are written. A handler added in BindKorvoEvents needs its line here too.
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

// Each of the three list handlers asks this after storing its reply, so whichever reply completes
// the set starts the upgrade check, in any order of arrival. No source yet counts as not loaded.
bool TDataFileRouter::AllListsLoaded() {
    const THollexDirectory *source = m_Host.DirectorySources().HollexDirectory();
    return source && source->AllLoaded();
}

void TDataFileRouter::KorvoTFTPUser8List(const std::uint8_t *pData, int len) {
    m_Host.Trace("KorvoTFTPUser8List(): len=%d", len);
    if (m_Host.Terminating())
        return;
    try {
        const QString text = TCommaFieldReader::FromUtf16BE(pData, len);
        // Without a user list the parse is skipped and changed is false, but the directory sources
        // are still told.
        const bool changed = gp_UserList && gp_UserList->ProcessUserList(text);
        m_Host.DirectorySources().UserListStored(changed);
        if (AllListsLoaded() && m_Host.StartUpgradeCheck())
            m_Host.Trace("Starting checkUpdateThread: from UserList8");
        if (TUserList *users = gp_UserList) {
            m_Host.Trace("KorvoTFTPUser8List(): Users - %d", users->Count());
            // Set after the sources have been told; an exception before this point skips it.
            users->SetReady(true);
        }
        // The cached first broadcast, the search view, the caption and the own user's profile folder.
        OwnerNotThere("KorvoTFTPUser8List");
    } catch (const std::exception &e) {
        // Stops a standard exception here, so a bad reply does not unwind into the code that
        // raised the event.
        m_Host.Trace("TPultraForm::KorvoTFTPUser8List: Exception: %s", e.what());
    }
    m_Host.Trace("KorvoTFTPUser8List():End");
}

void TDataFileRouter::KorvoTFTPHuntList(const std::uint8_t *pData, int len) {
    m_Host.Trace("KorvoTFTPHuntList(): len=%d", len);
    if (m_Host.Terminating())
        return;
    try {
        const QString text = TCommaFieldReader::FromUtf16BE(pData, len);
        // The temporary hunt list and the busy-lamp field's groups, and the search view.
        OwnerNotThere("KorvoTFTPHuntList");
        if (THuntList *groups = gp_HuntList) {
            m_Host.Trace("KorvoTFTPHuntList(): Process - HuntList");
            // len is the reply's size in bytes, not the text's length: 200 bytes give at most 100
            // UTF-16 units.
            groups->ProcessHuntList(text, len);
            m_Host.DirectorySources().HuntListStored();
            if (AllListsLoaded() && m_Host.StartUpgradeCheck())
                m_Host.Trace("Starting checkUpdateThread: from HuntList");
        }
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::KorvoTFTPHuntList: Exception: %s", e.what());
    }
}

void TDataFileRouter::KorvoTFTPDirList(const std::uint8_t *pData, int len) {
    m_Host.Trace("KorvoTFTPDirList(): len=%d", len);
    if (m_Host.Terminating())
        return;
    TDirectoryList *list = gp_DirectoryList;
    if (!list)
        return;
    try {
        // The reply replaces the old entries, so a repeated download does not double them.
        list->Clear();
        const QString text = HuntListReplyText(TCommaFieldReader::FromUtf16BE(pData, len));
        int cursor = 0;
        // The helpers share one cursor, so their order matters. A line with the fields Front Desk,
        // 200 and a third one adds ("Front Desk", "200"), and the rest of the line is skipped.
        // Name and number are read in separate statements because C++ does not fix the order in
        // which arguments are evaluated.
        while (SkipHuntListLineBreaks(text, cursor)) {
            const QString name = ReadHuntListField(text, cursor);
            const QString number = ReadHuntListField(text, cursor);
            SkipHuntListLineRest(text, cursor);
            list->AddEntry(name, number);
        }
        m_Host.DirectorySources().DirectoryListStored();
        if (AllListsLoaded() && m_Host.StartUpgradeCheck())
            m_Host.Trace("Starting checkUpdateThread: from DirList");
        list->SetReady(true);
        // The search view.
        OwnerNotThere("KorvoTFTPDirList");
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::KorvoTFTPDirList: Exception: %s", e.what());
    }
}

void TDataFileRouter::KorvoBLFBroadcast(const std::uint8_t *, int) {
    OwnerNotThere("KorvoBLFBroadcast");
}

void TDataFileRouter::KorvoTFTPError(const std::string &cmd, const std::string &) {
    m_Host.Trace("KorvoTFTPError: %s: not there yet", cmd.c_str());
    // The directory sources get the failed command's name, but not the reason.
    m_Host.DirectorySources().ListRequestFailed(cmd);
}

void TDataFileRouter::KorvoTFTPUserDefine(const std::string &cmd, const std::uint8_t *pData, int len) {
    if (ProcessUserInfo2Reply(cmd, pData, len))
        return;
    m_Host.Trace("KorvoTFTPUserDefine: %s: not there yet", cmd.c_str());
}

bool TDataFileRouter::ProcessUserInfo2Reply(const std::string &cmd, const std::uint8_t *pData, int len) {
    // Built once, on the first call. The whole command must match: "UserInfo2|UserEntry:GetStatus"
    // is accepted, "UserInfo2|UserEntry" is not.
    static const std::set<std::string> userInfoTags = {
        "UserInfo2|BLFBroadcast:GetStatus",  "UserInfo2|UserEntry:GetStatus",
        "UserInfo2|UserEntry:RefreshStatus", "UserInfo2|DirectoryForm:GetStatus",
        "UserInfo3|BLFBroadcast:GetStatus",  "UserInfo3|UserEntry:GetStatus",
        "UserInfo3|UserEntry:RefreshStatus", "UserInfo3|DirectoryForm:GetStatus"};
    TMakeCallForm *makeCall = m_Host.MakeCallForm();
    // False leaves the reply to the caller, which traces it; that includes a known command while
    // there is no make-call form.
    if (!makeCall || !userInfoTags.count(cmd))
        return false;
    // A negative length is decoded as 0, while the form below still receives the original value,
    // such as -1.
    const QString text = TCommaFieldReader::FromUtf16BE(pData, len > 0 ? len : 0);
    makeCall->ProcessUserInfo2Reply(QString::fromStdString(cmd), text, len);
    return true;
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
