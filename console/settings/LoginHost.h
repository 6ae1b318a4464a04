#pragma once
// What the login dialog needs of the session it logs in (the connect) and of the profile (its folders
// and the operator's own record). A dialog without a host (tests of the dialog alone) skips these
// steps.
#include <QDateTime>
#include <QString>

#include <string>

class TStringList;
class TTraced;

class TLoginProfileHost {
public:
    virtual ~TLoginProfileHost() = default;

    // The per-user profiles folder has just been made (a first login on this machine).
    virtual bool NewProfileFolder() const = 0;
    virtual void SetNewProfileFolder(bool on) = 0;
    virtual void PrepareProfileFolder(const QString &subFolder) = 0;
    virtual void SetCurrentProfilePath(const QString &path) = 0;
    // "User Profiles": user name = sub-folder; may be null.
    virtual const TStringList *UserProfiles() const = 0;
    // The operator's own "user_info3" record as 8-bit text.
    virtual void ProcessOwnUserInfo(const std::string &reply) = 0;
};

class TLoginHost {
public:
    virtual ~TLoginHost() = default;

    // The program's trace, written while the program traces; outside text goes in as an argument.
    virtual const TTraced &Tracer() const = 0;
    // OK pressed: connect with the dialog's record; notAuthorised 1 refuses the user.
    virtual void Connect(int notAuthorised) = 0;
    // When the link was lost; invalid while it is up.
    virtual QDateTime ConnectionLostTime() const = 0;
    // The folder of the profile list when the last profile used names none.
    virtual QString GetProfileDirPath() = 0;
    // The profile's part; null when the dialog has no profile to serve it.
    virtual TLoginProfileHost *LoginProfile() = 0;
};
