#pragma once
// The New Call dialog and its record: the list filters and tag length handed in; number, tag and
// filters written back by the dialog, also after Cancel. The operator types a number or a name,
// optionally helped by a list of hunt groups, users and directory entries that narrows while typing;
// the last edit typed into leads and the other follows it.
#include "console/calls/NumberPickerForm.h"

#include <cstdint>

struct MakeCallInfo_t {
    bool ShowUsers = false;
    bool ShowHuntGroups = false;
    bool ShowDirectory = false;
    std::int32_t TagMaxLength = 16;
    QString Number;
    QString Tag;
};

// Modal results: 1 Make Call, 2 Cancel, 6 Voicemail, 7 Ring back.
class TMakeCallForm : public TNumberPickerForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 8;
    static constexpr int EditMaxLength = 50;

    TMakeCallForm(QWidget *owner, const TSkinData *skinData, MakeCallInfo_t *record, TCallDialogHost &host);

    QLineEdit *NumberEdit;
    QLineEdit *NameEdit;
    QPushButton *MakeCallBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    QPushButton *VoicemailBtn;
    QPushButton *RingbackBtn;

    void NumberEditChange();
    void NameEditChange();
    void HuntGrpChkBoxClick() { FillListByName(); }
    void UsersChkBoxClick() { FillListByName(); }
    void DirChkBoxClick() { FillListByName(); }
    void NameNumLvSelectItem();
    void NameNumLvDblClick();
    // A user-information reply while the dialog is open; only the text is read.
    void ProcessUserInfo2Reply(const QString &command, const QString &reply, int length);

    // Every close (the four buttons, Escape, the close box) stores the result first.
    void done(int result) override;

    QString SelectedName() const { return m_SelectedName; }
    QString SelectedNumber() const { return m_SelectedNumber; }

protected:
    // A double click anywhere on the list, also beside its rows.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum TLookupMode { Display = 0, Key = 1 };

    bool AnyListShown() const;
    void FillList(bool byName);
    void FillListByName() { FillList(true); }
    void FillListByNumber() { FillList(false); }
    // The change handling of the number edit (false) or the name edit (true): the typed edit leads.
    void EditChanged(bool nameTyped);
    void LookupOtherField();
    QString FindNameByNumber(const QString &number, TLookupMode mode);
    QString FindNumberByName(const QString &name);
    void RequestStatus(const QString &key, int kind);
    void UpdateButtons();
    void StoreResult();
    void UpdateLanguage();
    void SetRingBack(bool allowed);

    QString m_SelectedName;
    QString m_SelectedNumber;
    // 0 user, 1 hunt group: the kind of the last user or group a lookup found.
    std::uint8_t m_EntryKind = 0;
    // 2 no change handling runs, 0 the number edit's, 1 the name edit's.
    int m_EditGuard = 2;
    bool m_ExactMatch = false;
    bool m_ClearOtherNext = false;
    bool m_RingBackAllowed = false;
    MakeCallInfo_t *m_Record;
};
