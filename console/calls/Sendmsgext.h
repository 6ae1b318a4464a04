#pragma once
// The Send Message dialog and its record: a user and a one-line text for the user's telephone
// display.
#include "console/calls/CallDialogForm.h"

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

struct SendMessageInfo_t {
    std::string User;    // UTF-8
    std::string Message; // UTF-8
    std::int32_t MaxLength = 16;
};

// Modal result 1 (OK) writes both texts, trimmed, into the record.
class TSendMessageFormExt : public TCallDialogForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 13;

    TSendMessageFormExt(QWidget *owner, const TSkinData *skinData, SendMessageInfo_t *record);

    QLabel *UserLabel;
    QLineEdit *UserEdit;
    QLabel *MessageLabel;
    QLineEdit *MessageEdit;
    QPushButton *SendButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

    void UserEditChange() { UpdateButtons(); }
    void MessageEditChange() { UpdateButtons(); }
    void SendButtonClick();
    void HelpButtonClick() { OpenHelp(); }

private:
    void UpdateButtons();
    SendMessageInfo_t *m_Record;
};
