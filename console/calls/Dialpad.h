#pragma once
// The dial-pad dialog and its record: what its opener hands in and reads back on Dial.
#include "console/calls/CallDialogForm.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCallDialogHost;

struct DialPadInfo_t {
    std::string Number; // UTF-8
    std::string Notes;  // UTF-8
    std::int32_t NotesMaxLength = 16;
    bool CaretAtEnd = false;
};

// Modal result 1 (Dial) writes the trimmed number and notes back into the record, 2 is Cancel.
class TDialPadForm : public TCallDialogForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 5;
    static constexpr int NumberMaxLength = 50;
    static constexpr int KeyCount = 12;
    // A key's text while DTMF dialling is on; unset, it goes out on the host's current call.
    using TKeySink = std::function<void(const QString &key)>;

    // The record is the caller's and outlives the dialog (or its showing, for the kept one).
    TDialPadForm(QWidget *owner, const TSkinData *skinData, DialPadInfo_t *record, TCallDialogHost &host,
                 const QString &caption);
    // The kept dial pad for codes: DTMF dialling checked and locked, each key to the sink.
    void LockDTMF(TKeySink sink);
    // The kept dial pad's next showing: a record and caption of its own.
    void Reset(DialPadInfo_t *record, const QString &caption);

    QLabel *NumberLabel;
    QLineEdit *NumberEdit;
    QLabel *NotesLabel;
    QLineEdit *CallNotesEdit;
    QPushButton *DialButton;
    QPushButton *CancelButton;
    QPushButton *ClearButton;
    QPushButton *HelpButton;
    QCheckBox *checkBoxDTMF;
    QPushButton *Dial1Button, *Dial2Button, *Dial3Button, *Dial4Button, *Dial5Button, *Dial6Button,
        *Dial7Button, *Dial8Button, *Dial9Button, *DialStarButton, *Dial0Button, *DialPoundButton;
    // By tag: "1" to "9", "*", "0", "#".
    std::array<QPushButton *, KeyCount> KeyButtons{};

    void NumberEditChange();
    void CallNotesEditChange();
    void NumberEditEnter();
    void DialPadButtonClick(int tag);
    void checkBoxDTMFClick();
    void ClearButtonClick();
    void DialButtonClick();

    // Tags 0 to 11; empty for any other.
    static QString KeyText(int tag);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateClearButton();
    void TakeRecord(const QString &caption);

    TCallDialogHost &m_Host;
    DialPadInfo_t *m_Record;
    bool m_CaretAtEnd = false;
    TKeySink m_KeySink;
};
