#pragma once
// The dialog that edits one member (speed dial) of a busy-lamp group: a name and a number. The
// number is checked after each change of either edit; a number with other characters than digits,
// "*" and "#" shows the warning and keeps OK off.
#include "console/calls/CallDialogForm.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

struct SpeedDialInfo_t {
    QString Name;
    QString Number;
};

// Modal result 1 (OK) writes both texts, trimmed, into the record.
class TSpeedDialForm : public TCallDialogForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 3;

    TSpeedDialForm(QWidget *owner, const TSkinData *skinData, bool isNew, SpeedDialInfo_t *record);

    QLabel *NameLabel;
    QLineEdit *NameEdit;
    QLabel *NumberLabel;
    QLineEdit *NumberEdit;
    QLabel *warnningLabel;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

    void NameNumberEditChange(QObject *sender);
    void OKButtonClick();
    void HelpButtonClick() { OpenHelp(); }

private:
    SpeedDialInfo_t *m_Record;
    QString m_BaseCaption;
};
