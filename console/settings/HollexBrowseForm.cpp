/*
 * Shows the answers held by a THollexBrowse object as table rows and writes the picked address
 * into the caller's record. The constructor fills the rows from the answers already there; the
 * first showing then browses again or just refills, depending on whether the host has a login
 * dialog. Refresh and the type box both rebuild the rows from the browse object, which stays the
 * only source. UpdateButtons has to follow a rebuild, because the state of OK and the default
 * button come from the selection. OK and Cancel both go through OpenLoginForm before they end the
 * dialog.
 */
#include "console/settings/HollexBrowseForm.h"

#include "console/Localeutil.h"
#include "console/settings/LoginRules.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/Listviewutil.h"
#include "console/widgets/MessageBox.h"
#include "engine/HHComp.h"
#include "engine/HollexBrowse.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>
#include <QTreeWidget>

namespace {

// OkResult equals QDialog::Accepted, but CancelResult is not QDialog::Rejected, which is 0. A
// cancelled dialog therefore raises finished without rejected, and a caller must not test the
// result for zero.
constexpr int OkResult = 1;
constexpr int CancelResult = 2;
constexpr int ReconnectIntervalMs = 3000;

QString Text(const std::string &text) {
    return QString::fromStdString(text);
}

} // namespace

// The window flags leave a title bar without a close button. The order below matters: the controls
// are made before they are connected, and the rows are filled before UpdateButtons looks at the
// selection. A null record gives an empty address box and no rows.
THollexBrowseForm::THollexBrowseForm(QWidget *owner, HollexBrowseInfo_t *info, const TSkinData *skinData,
                                     THollexBrowseHost *host)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("HollexBrowseForm"), this)),
      m_Info(info), m_Host(host) {
    setWindowTitle(QStringLiteral("Hollex Control Units"));
    setFixedSize(524, 277);
    HollexLang = new TLanguage(m_Component, QStringLiteral("HollexLang"));
    HHComp = new THHComp(m_Component, QStringLiteral("HHComp"));

    HollexListViewLabel =
        new QLabel(QStringLiteral("&Select an Hollex Control Unit from the list below:"), this);
    new TComponent(m_Component, QStringLiteral("HollexListViewLabel"), HollexListViewLabel);
    HollexListViewLabel->setTextFormat(Qt::PlainText);
    HollexListViewLabel->setGeometry(8, 8, 508, 16);
    HollexListView = new QTreeWidget(this);
    new TComponent(m_Component, QStringLiteral("HollexListView"), HollexListView);
    HollexListView->setGeometry(8, 26, 508, 158);
    HollexListView->setRootIsDecorated(false);
    HollexListView->setItemsExpandable(false);
    HollexListView->setUniformRowHeights(true);
    HollexListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    HollexListView->setSelectionMode(QAbstractItemView::SingleSelection);
    HollexListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HollexListView->setColumnCount(4);
    HollexListView->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("IP Address"),
                                     QStringLiteral("Version"), QStringLiteral("Type")});
    HollexListView->headerItem()->setTextAlignment(TypeColumn, Qt::AlignCenter);
    HollexListView->header()->setStretchLastSection(false);
    HollexListView->setColumnWidth(NameColumn, 150);
    HollexListView->setColumnWidth(AddressColumn, 120);
    HollexListView->setColumnWidth(VersionColumn, 70);
    HollexListView->setColumnWidth(TypeColumn, 100);
    HollexListViewLabel->setBuddy(HollexListView);

    lblType = new QLabel(QStringLiteral("Unit Type"), this);
    new TComponent(m_Component, QStringLiteral("lblType"), lblType);
    lblType->setTextFormat(Qt::PlainText);
    lblType->setGeometry(8, 192, 120, 22);
    TypeCmbBox = new QComboBox(this);
    new TComponent(m_Component, QStringLiteral("TypeCmbBox"), TypeCmbBox);
    TypeCmbBox->setEditable(true);
    // What the operator types filters the list; it never becomes an item.
    TypeCmbBox->setInsertPolicy(QComboBox::NoInsert);
    TypeCmbBox->setGeometry(136, 192, 150, 22);
    lblType->setBuddy(TypeCmbBox);

    BroadcastAddressLabel = new QLabel(QStringLiteral("&Broadcast Address:"), this);
    new TComponent(m_Component, QStringLiteral("BroadcastAddressLabel"), BroadcastAddressLabel);
    BroadcastAddressLabel->setTextFormat(Qt::PlainText);
    BroadcastAddressLabel->setGeometry(8, 220, 120, 22);
    BroadcastAddressEdit = new QLineEdit(this);
    new TComponent(m_Component, QStringLiteral("BroadcastAddressEdit"), BroadcastAddressEdit);
    BroadcastAddressEdit->setGeometry(136, 220, 150, 22);
    BroadcastAddressLabel->setBuddy(BroadcastAddressEdit);
    RefreshButton = new QPushButton(QStringLiteral("&Refresh"), this);
    new TComponent(m_Component, QStringLiteral("RefreshButton"), RefreshButton);
    RefreshButton->setGeometry(294, 219, 75, 25);

    // The default button is the dialog's decision alone, never the focused one.
    RefreshButton->setAutoDefault(false);
    // Gets the addresses of the three button members, so the pointers may be used for placing and
    // connecting only after this call.
    AddDialogButtons(this, m_Component,
                     {{&OKButton, "OKButton", "OK"},
                      {&CancelButton, "CancelButton", "Cancel"},
                      {&HelpButton, "HelpButton", "&Help"}});
    PlaceDialogButtons({OKButton, CancelButton, HelpButton}, 279, 248, 75, 25, 81);

    // textChanged also fires for setText, so filling the box further down can already make Refresh
    // the default button. The UpdateButtons call after it hands the default back to OK or Cancel.
    connect(BroadcastAddressEdit, &QLineEdit::textChanged, this, [this] { BroadcastAddressEditChange(); });
    // activated is raised by the user's choice only; the setCurrentIndex calls in FillList do not
    // start the filter.
    connect(TypeCmbBox, &QComboBox::activated, this, [this] { TypeCmbBoxCloseUp(); });
    connect(RefreshButton, &QPushButton::clicked, this, [this] { RefreshButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

    // Assigned before Translate is called, so the handler is in place for the first translation.
    HollexLang->OnAfterTranslation = [this](QObject *) { HollexLangAfterTranslation(); };
    HollexLang->SetLanguageFile(g_LanguageFile);
    HollexLang->Translate();
    m_FirstShowing = true;
    BroadcastAddressEdit->setText(m_Info ? Text(m_Info->BroadcastAddress) : QString());
    FillList();
    UpdateButtons();
    ApplyDialogAppearance(this, &SkinForm, &SkinData, skinData, {RefreshButton});
    HHComp->SetHelpFile(g_HelpFile.toStdString());
    setWindowTitle(HollexLang->TranslateUserMessage(QStringLiteral("Hollex Control Units")));
}

THollexBrowseForm::~THollexBrowseForm() = default;

void THollexBrowseForm::HollexLangAfterTranslation() {
    TranslateListViewColumn(HollexListView, NameColumn, QStringLiteral("Name"));
    TranslateListViewColumn(HollexListView, AddressColumn, QStringLiteral("IP Address"));
    TranslateListViewColumn(HollexListView, VersionColumn, QStringLiteral("Version"));
    TranslateListViewColumn(HollexListView, TypeColumn, QStringLiteral("Type"));
}

void THollexBrowseForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. It must neither move the dialog nor start another discovery.
    if (event->spontaneous())
        return;
    // With an available area of 1920 by 1040 at the origin the centres are (959, 519) and (261,
    // 138), so the dialog moves to (698, 381).
    if (const QScreen *display = screen())
        move(display->availableGeometry().center() - rect().center());
    FormShow();
}

// The base version would end the dialog with 0 and skip the login dialog. CancelButtonClick ends
// through done(), which does not call reject, so the two do not loop.
void THollexBrowseForm::reject() {
    CancelButtonClick();
}

// Gives 0 without a record or a browse object, so a loop that runs up to Found() may use both
// pointers unchecked.
int THollexBrowseForm::Found() const {
    return m_Info && m_Info->HollexBrowse ? m_Info->HollexBrowse->Found() : 0;
}

bool THollexBrowseForm::HasLoginForm() const {
    return m_Host && m_Host->HasLoginForm();
}

// When the host already has a login dialog a new discovery is made; otherwise the answers in the
// record are shown as they are. The flag falls only at the end, so a message box raised by this
// refresh still gets the parent window as its owner.
void THollexBrowseForm::FormShow() {
    if (HasLoginForm()) {
        RefreshButtonClick();
    } else {
        FillList();
        UpdateButtons();
    }
    m_FirstShowing = false;
}

// The index must be below Found(), which also guarantees the record and the browse object used
// here.
void THollexBrowseForm::AddRow(int index) {
    const THollexBrowse *browse = m_Info->HollexBrowse;
    // Item views show their texts as plain text: an answer cannot bring markup into the dialog.
    auto *row = new QTreeWidgetItem(
        HollexListView, QStringList{Text(browse->GetName(index)), Text(browse->GetAddress(index)),
                                    Text(browse->GetVersion(index)), Text(browse->GetType(index))});
    row->setTextAlignment(TypeColumn, Qt::AlignCenter);
}

// The search does not stop at a match, so the last of several rows with the same address wins. An
// empty list leaves nothing selected, and UpdateButtons then disables OK.
void THollexBrowseForm::SelectChosenRow() {
    const QString chosen = m_Info ? Text(m_Info->ChosenAddress) : QString();
    QTreeWidgetItem *selected = nullptr;
    for (int i = 0; i < HollexListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = HollexListView->topLevelItem(i);
        if (row->text(AddressColumn).compare(chosen, Qt::CaseInsensitive) == 0)
            selected = row;
    }
    if (!selected)
        selected = HollexListView->topLevelItem(0);
    if (selected)
        HollexListView->setCurrentItem(selected);
}

int THollexBrowseForm::SelectedRowCount() const {
    return static_cast<int>(HollexListView->selectedItems().size());
}

// Rebuilds the rows and the type box together. Answers of the types A, B, A give the items All, A,
// B. A single answer selects its own type and locks the box, since there is nothing to filter; two
// or more select All and unlock it. Without answers the box is left empty.
void THollexBrowseForm::FillList() {
    HollexListView->clear();
    TypeCmbBox->clear();
    const int found = Found();
    for (int i = 0; i < found; ++i) {
        if (i == 0)
            TypeCmbBox->addItem(HollexLang->TranslateUserMessage(QStringLiteral("All")));
        AddRow(i);
        const QString type = Text(m_Info->HollexBrowse->GetType(i));
        int item = -1;
        for (int k = 0; k < TypeCmbBox->count() && item < 0; ++k)
            if (TypeCmbBox->itemText(k) == type)
                item = k;
        if (item < 0) {
            TypeCmbBox->addItem(type);
            item = TypeCmbBox->count() - 1;
        }
        if (found == 1) {
            TypeCmbBox->setCurrentIndex(item);
            TypeCmbBox->setEnabled(false);
        }
    }
    SelectChosenRow();
    if (HollexListView->topLevelItemCount() >= 2) {
        TypeCmbBox->setCurrentIndex(0);
        TypeCmbBox->setEnabled(true);
    }
}

// Exactly one selected row enables OK and lets Enter press it; otherwise Enter means Cancel.
// Refresh depends on the address text alone, not on the rows.
void THollexBrowseForm::UpdateButtons() {
    const bool one = SelectedRowCount() == 1;
    OKButton->setEnabled(one);
    OKButton->setDefault(one);
    CancelButton->setDefault(!one);
    RefreshButton->setEnabled(IsDottedAddress(BroadcastAddressEdit->text()));
}

bool THollexBrowseForm::IsDottedAddress(const QString &text) {
    // The leading :: picks the free function of the login rules; without it the method would call
    // itself.
    return ::IsDottedAddress(text.trimmed());
}

// Once the typed address is valid, Enter refreshes instead of accepting the old selection. While
// it is not valid only Refresh is disabled, and the default button stays as it was.
void THollexBrowseForm::BroadcastAddressEditChange() {
    const bool dotted = IsDottedAddress(BroadcastAddressEdit->text());
    RefreshButton->setEnabled(dotted);
    if (dotted) {
        OKButton->setDefault(false);
        CancelButton->setDefault(false);
        RefreshButton->setDefault(true);
    }
}

// The address has to be set before Browse, and the answers are read as soon as Browse returns.
// Without a browse object nothing is sent, and the click ends in the message below.
void THollexBrowseForm::RefreshButtonClick() {
    if (m_Info && m_Info->HollexBrowse) {
        m_Info->HollexBrowse->SetBroadcastAddress(BroadcastAddressEdit->text().trimmed().toStdString());
        m_Info->HollexBrowse->Browse();
    }
    FillList();
    UpdateButtons();
    if (Found() > 0) {
        OKButton->setFocus();
        return;
    }
    // The main window owns the box while the dialog is still coming up.
    ShowMessageBox(m_FirstShowing ? parentWidget() : this,
                   HollexLang->TranslateUserMessage(QStringLiteral("No control units found.")),
                   HollexLang->TranslateUserMessage(QStringLiteral("Hollex Pultra")),
                   MB_OK | MB_ICONEXCLAMATION);
}

// Starts from the browse object's answers and not from the visible rows, so changing from one type
// to another brings back rows hidden before. The test for All works because FillList added the
// same translated word. Other types must match exactly, including case.
void THollexBrowseForm::TypeCmbBoxCloseUp() {
    const QString text = TypeCmbBox->currentText();
    const bool all = text == HollexLang->TranslateUserMessage(QStringLiteral("All"));
    HollexListView->clear();
    for (int i = 0; i < Found(); ++i)
        if (all || Text(m_Info->HollexBrowse->GetType(i)) == text)
            AddRow(i);
    // The filtered list keeps a selection, so that OK stays right.
    SelectChosenRow();
    UpdateButtons();
}

// Does nothing without a host or when a login dialog exists already. Otherwise this dialog leaves
// the screen before the login dialog is shown.
void THollexBrowseForm::OpenLoginForm(const QString &address) {
    if (!m_Host || m_Host->HasLoginForm())
        return;
    hide();
    m_Host->ShowLoginForm(address, true, ReconnectIntervalMs);
}

// The record is filled first, because the address for the login dialog is read back from it.
// Unless exactly one row is selected, both addresses in the record stay as they were.
void THollexBrowseForm::OKButtonClick() {
    const QList<QTreeWidgetItem *> selected = HollexListView->selectedItems();
    if (m_Info && selected.size() == 1) {
        m_Info->ChosenAddress = selected.front()->text(AddressColumn).toStdString();
        m_Info->BroadcastAddress = BroadcastAddressEdit->text().trimmed().toStdString();
    }
    OpenLoginForm(m_Info ? Text(m_Info->ChosenAddress) : QString());
    done(OkResult);
}

// Leaves the record untouched and hands the login dialog an empty address.
void THollexBrowseForm::CancelButtonClick() {
    OpenLoginForm(QString());
    done(CancelResult);
}

void THollexBrowseForm::HelpButtonClick() {
    HHComp->HelpContext(HelpContextNumber);
}
