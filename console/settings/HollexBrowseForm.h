#pragma once
// The phone-system browse dialog: lists the phone systems (control units) that answered a discovery,
// repeats the discovery with another broadcast address, filters the list by unit type, and hands the
// picked system's address to the main window's login dialog. The main window shows it modally at the
// very first start, when more than one system answered. Answers are shown as plain text only.
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>
#include <QString>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TComponent;
class THHComp;
class THollexBrowse;
class TLanguage;

// The caller's record: it stays the caller's.
struct HollexBrowseInfo_t {
    std::string BroadcastAddress = "255.255.255.255";
    // The address of the system picked with OK; empty at the start.
    std::string ChosenAddress;
    THollexBrowse *HollexBrowse = nullptr;
};

// What the dialog needs of the main window's login: whether the login dialog exists yet, and
// showing it. A dialog without a host only edits its record.
class THollexBrowseHost {
public:
    virtual ~THollexBrowseHost() = default;
    virtual bool HasLoginForm() const = 0;
    virtual void ShowLoginForm(const QString &address, bool enableControls, int reconnectInterval) = 0;
};

class THollexBrowseForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 22;
    enum TColumn { NameColumn, AddressColumn, VersionColumn, TypeColumn };

    // The record must outlive the dialog. Skin data: the caller's, worn when the custom skin is usable.
    THollexBrowseForm(QWidget *owner, HollexBrowseInfo_t *info, const TSkinData *skinData,
                      THollexBrowseHost *host = nullptr);
    ~THollexBrowseForm() override;

    // Handlers, public for the main window and tests.
    void FormShow();
    void RefreshButtonClick();
    void BroadcastAddressEditChange();
    void TypeCmbBoxCloseUp();
    void OKButtonClick();
    void CancelButtonClick();
    void HelpButtonClick();
    void HollexLangAfterTranslation();
    void FillList();
    void UpdateButtons();
    // Four decimal parts of at most 255 separated by ".", blanks around allowed.
    static bool IsDottedAddress(const QString &text);
    // Set until the end of the first showing.
    bool FirstShowing() const { return m_FirstShowing; }

    TComponent *m_Component;
    TLanguage *HollexLang;
    THHComp *HHComp;
    TSkinForm SkinForm;
    TSkinData SkinData; // the form's own look
    QLabel *HollexListViewLabel;
    QTreeWidget *HollexListView;
    QLabel *lblType;
    QComboBox *TypeCmbBox;
    QLabel *BroadcastAddressLabel;
    QLineEdit *BroadcastAddressEdit;
    QPushButton *RefreshButton;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

protected:
    void showEvent(QShowEvent *event) override;
    // Escape is the Cancel button.
    void reject() override;

private:
    int Found() const;
    void AddRow(int index);
    // The chosen address's row, else the first row.
    void SelectChosenRow();
    int SelectedRowCount() const;
    bool HasLoginForm() const;
    void OpenLoginForm(const QString &address);

    HollexBrowseInfo_t *m_Info;
    THollexBrowseHost *m_Host;
    bool m_FirstShowing = true;
};
