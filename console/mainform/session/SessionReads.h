#pragma once
// What the session asks of the areas made after it, each through the part it needs and given to it
// once they exist: of the profile the login dialog's part and the values of the profiles folder's
// settings file, of closing the close query a new login asks first. What the session only tells
// them it announces (TSessionController's signals).
#include "console/settings/LoginHost.h"

#include <QString>

class TSessionProfile : public TLoginProfileHost {
public:
    // The key's value on the first line of the profiles folder's "Settings.txt"; untouched when there
    // is none (a missing file is written with its default).
    virtual void ReadSettingsValue(const QString &key, QString &value) = 0;
};

class TSessionCloseQuery {
public:
    virtual ~TSessionCloseQuery() = default;
    // Sets canClose false when the operator keeps the session (Cancel, or a save that failed).
    virtual void FormCloseQuery(bool &canClose) = 0;
};
