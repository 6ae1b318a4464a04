#pragma once
// The voicemail-transfer dialog's record: the two list filters handed in; the dialog writes all four.
#include <QString>

#include <string>

struct VMTransferInfo_t {
    bool ShowHuntGroups = false;
    bool ShowUsers = false;
    std::string Number; // UTF-8
    QString Mailbox;
};
