#pragma once
// The make-call dialog's record: the list filters and tag length handed in, number and tag written
// back by the dialog.
#include <QString>

#include <cstdint>

struct MakeCallInfo_t {
    bool ShowUsers = false;
    bool ShowHuntGroups = false;
    bool ShowDirectory = false;
    std::int32_t TagMaxLength = 16;
    QString Number;
    QString Tag;
};
