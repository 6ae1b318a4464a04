#pragma once
// The group-page dialog's record: the hunt group chosen.
#include <QString>

struct GroupPageInfo_t {
    QString GroupName;
};
