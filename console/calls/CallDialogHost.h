#pragma once
// What the call dialogs reach of the program: the engine, the current call, the phone system's
// voicemail flag, the lists they offer and the data-file client. The main window serves it; form
// tests serve it from an engine on loopback.
#include <QString>

#include <vector>

class TCall;
class TKorvo;
class THuntList;
class TTelephonyEngine;
class TUserList;

// A directory entry as the dialogs list it.
struct TDialogEntry {
    QString Name;
    QString Number;
};

class TCallDialogHost {
public:
    virtual ~TCallDialogHost() = default;
    virtual TTelephonyEngine *Engine() const = 0;
    // Null without one.
    virtual TCall *CurrentCall() const = 0;
    // The phone system reports voicemail support.
    virtual bool VoicemailSupport() const = 0;
    // Each null when the list does not exist.
    virtual TUserList *Users() const = 0;
    virtual THuntList *HuntGroups() const = 0;
    // The program's own hunt-group list (HuntGroups is the second one); null when it does not exist.
    virtual THuntList *GlobalHuntGroups() const = 0;
    // False when there is no directory list.
    virtual bool DirectoryEntries(std::vector<TDialogEntry> &entries) const = 0;
    // Null when there is no data-file client.
    virtual TKorvo *Korvo() const = 0;
};
