#pragma once
// What the call presenter reads of the areas made before it: the login and the phone system's
// abilities (the session) and the directory's answers about a call (the directory sources). Each
// area that has the answer implements its interface; the presenter is given it at construction.
#include <QString>

#include <functional>

class TDirectoryEntry;
struct TDisplayNameSources;

// The phone system's abilities the call display follows.
struct TCallAbilities {
    bool ConferenceSupport = false;
    bool VoicemailSupport = false;
    bool MailvexSupport = false;
    bool VoicemailRecord = false;
};

class TCallSessionReads {
public:
    virtual ~TCallSessionReads() = default;
    virtual bool AdminMode() const = 0;
    virtual bool TemplateProfile() const = 0;
    virtual TCallAbilities CallAbilities() const = 0;
};

class TCallDirectoryReads {
public:
    virtual ~TCallDirectoryReads() = default;
    // The sources that name a caller.
    virtual void AddNameSearches(TDisplayNameSources &sources) const = 0;
    // An incoming call's script and media file.
    virtual void IncomingCallFiles(const QString &callingNumber, const QString &calledNumber,
                                   QString &scriptFile, QString &mediaFile) const = 0;
    virtual int DirectoryViewMode() const = 0;
    virtual bool PhoneSystemDirectoryEnabled() const = 0;
};

// What the call controls read of the directory and conference views' selections and of the search
// box. The views are made after the presenter, so each read asks the view there is at that moment.
struct TCallSelectionReads {
    // Null and empty without a selection.
    std::function<const TDirectoryEntry *()> SelectedEntry;
    std::function<QString()> SelectedEntryNumber;
    std::function<bool()> SearchTextPresent;
    std::function<int()> ConferencesSelected;
    std::function<bool()> SelectedConferenceCanAddCall;
};
