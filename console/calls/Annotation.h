#pragma once
// The call-note dialog and its record: what its opener hands in and reads back.
#include "console/calls/CallDialogForm.h"

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

struct AnnotationInfo_t {
    std::string Notes; // UTF-8
    std::int32_t MaxLength = 16;
    // Set when the dialog was opened by typing a character: the caret goes to the end once.
    bool CaretAtEnd = false;
};

// Modal result 1 (OK) writes the trimmed note back into the record.
class TAnnotationForm : public TCallDialogForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 2;

    // The record is the caller's and outlives the dialog.
    TAnnotationForm(QWidget *owner, const TSkinData *skinData, AnnotationInfo_t *record);

    QLabel *NotesLabel;
    QLineEdit *NotesEdit;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

    void NotesEditChange();
    void NotesEditEnter();
    void OKButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AnnotationInfo_t *m_Record;
    // The record brought a note, so that clearing it is a change worth OK.
    bool m_HadNote;
};
