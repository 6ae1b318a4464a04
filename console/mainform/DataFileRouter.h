#pragma once
// The data-file replies of the main window: it binds the data-file client's list events and hands
// each reply to the owner of its list (the product addresses and the login history to the status bar). An
// owner that is not built yet gets a trace in its place; wiring one fills its handler.
#include "console/mainform/AreaHost.h"

#include <QPointer>

#include <cstdint>
#include <string>

class TDirectorySources;
class TKorvo;
class TMakeCallForm;
class TStatusBarController;

// What the router needs of the window; the lists' owners are added here as they are built.
class TDataFileRouterHost : public virtual TAreaHost {
public:
    // The make-call dialog while it is shown; null otherwise.
    virtual TMakeCallForm *MakeCallForm() const = 0;
    virtual TDirectorySources &DirectorySources() = 0;
    // The product addresses and the login history.
    virtual TStatusBarController &StatusBarArea() = 0;
    // The upgrade check, once all three lists are in; true when it started now.
    virtual bool StartUpgradeCheck() = 0;
};

class TDataFileRouter {
public:
    explicit TDataFileRouter(TDataFileRouterHost &host);
    // Unbinds what is still bound.
    ~TDataFileRouter();
    TDataFileRouter(const TDataFileRouter &) = delete;
    TDataFileRouter &operator=(const TDataFileRouter &) = delete;

    // Binds gp_Korvo's list events to this router; once the start-up is through.
    void BindKorvoEvents();
    // Sets the bound events to null on the client they were bound on, if it still lives; before
    // the window frees the lists the replies go to.
    void UnbindKorvoEvents();

    // The replies, one handler each.
    void KorvoTFTPUser8List(const std::uint8_t *pData, int len);
    void KorvoTFTPHuntList(const std::uint8_t *pData, int len);
    void KorvoTFTPDirList(const std::uint8_t *pData, int len);
    void KorvoBLFBroadcast(const std::uint8_t *pData, int len);
    void KorvoTFTPError(const std::string &cmd, const std::string &reason);
    void KorvoTFTPUserDefine(const std::string &cmd, const std::uint8_t *pData, int len);
    void KorvoSimpleConfList(const std::uint8_t *pData, int len);
    void KorvoEnhancedConfList(const std::uint8_t *pData, int len);
    void KorvoTFTPEnhancedConfURL(const std::uint8_t *pData, int len);

private:
    // The user-information replies, as far as their readers are built: the make-call dialog takes
    // each while it is shown.
    bool ProcessUserInfo2Reply(const std::string &cmd, const std::uint8_t *pData, int len);
    // The trace of a reply whose owner is not built yet.
    void OwnerNotThere(const char *what) const;
    // Whether the phone-system directory has its users, groups and directory entries.
    bool AllListsLoaded();

    TDataFileRouterHost &m_Host;
    // The client the events are bound on; null once it is freed.
    QPointer<TKorvo> m_Korvo;
};
