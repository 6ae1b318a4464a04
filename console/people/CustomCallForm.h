#pragma once
// The dialog for a new or an existing local directory entry: name, number, script file and media
// file. OK writes the four texts, trimmed, into the caller's record.
#include "console/calls/CallDialogForm.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

struct CustomCallEntry_t {
    QString Name;
    QString Number;
    QString ScriptFile;
    QString MediaFile;
};

// Modal results: 1 OK, 2 Cancel.
class TCustomCallForm : public TCallDialogForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 4;

    TCustomCallForm(QWidget *owner, CustomCallEntry_t *entry, bool isNew, const TSkinData *skinData);

    QLabel *NameLabel;
    QLineEdit *NameEdit;
    QLabel *NumberLabel;
    QLineEdit *NumberEdit;
    QLabel *ScriptFileLabel;
    QLineEdit *ScriptFileEdit;
    QLabel *MediaFileLabel;
    QLineEdit *MediaFileEdit;
    QPushButton *ScriptFileButton;
    QPushButton *MediaFileButton;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

    void OKButtonClick();
    void ScriptFileButtonClick();
    void MediaFileButtonClick();
    void HelpButtonClick() { OpenHelp(); }

private:
    // OK only with a name and a number that are more than blanks; it is the default while enabled.
    void UpdateOKButton();

    CustomCallEntry_t *m_Entry;
};
