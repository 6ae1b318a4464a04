// The local directory editor on the options dialog's "Incoming Calls" page: the lines of the
// operator's UTF-16 directory file, edited in the dialog and written back at OK.
#include "console/settings/OptionsLocalDirectory.h"

#include "console/Browseutilunit.h"
#include "console/SharedLists.h"
#include "console/people/CustomCallForm.h"
#include "console/people/Directory.h"
#include "console/people/LocalDirectory.h"
#include "console/settings/LocalDirectoryModel.h"
#include "console/settings/OptionsListPage.h"
#include "console/settings/OptionsListRules.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/Listviewutil.h"
#include "console/widgets/MessageBox.h"
#include "engine/Lang.h"
#include "platform/StringList.h"
#include "platform/TextEncoding.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A file without the owner's write bit stands for a read-only file, whoever runs the program.
bool IsWritableLocalDirectory(const QString &path) {
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    return info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
}

} // namespace

TIncomingCallsPage::TIncomingCallsPage(TOptionsPageHost &host)
    : TOptionsPage(host), m_LocalDirectoryLines(std::make_unique<TStringList>()) {
    // Sorted with case ignored; the same entry twice stays twice.
    m_LocalDirectoryLines->SetCaseSensitive(false);
    m_LocalDirectoryLines->SetDuplicates(TDuplicates::dupAccept);
    m_LocalDirectoryLines->SetSorted(true);
    auto *page = new QWidget;
    m_Sheet = page;
    auto *directory = new QGroupBox(QStringLiteral("Hollex Pultra Local Directory"), page);
    m_Host.AddControl(QStringLiteral("LocalDirectoryGroupBox"), directory);
    LocalDirectoryListView = new QTreeView(directory);
    m_LocalDirectoryModel = new TLocalDirectoryModel(m_LocalDirectoryLines.get(), LocalDirectoryListView);
    LocalDirectoryListView->setModel(m_LocalDirectoryModel);
    SetReportStyle(LocalDirectoryListView);
    m_Host.AddControl(QStringLiteral("LocalDirectoryListView"), LocalDirectoryListView);
    m_Host.SetDesignWidths(LocalDirectoryListView, {151, 151, 151, 151});
    for (int column = 0; column < TLocalDirectoryModel::ColumnCount; ++column)
        LocalDirectoryListView->setColumnWidth(column, 151);
    LocalDirectoryPopupMenu = new QMenu(m_Host.Dialog());
    m_Host.AddControl(QStringLiteral("LocalDirectoryPopupMenu"), LocalDirectoryPopupMenu);
    LocalDirectoryListPage = new TOptionsListPage(this, LocalDirectoryListView, LocalDirectoryPopupMenu);

    OpenLocalDirectoryFileButton = new QPushButton(QStringLiteral("&Open Directory File..."), directory);
    m_Host.AddControl(QStringLiteral("OpenLocalDirectoryFileButton"), OpenLocalDirectoryFileButton);
    OpenLocalDirectoryFileButton->setAutoDefault(false);
    connect(OpenLocalDirectoryFileButton, &QPushButton::clicked, this,
            [this] { OpenLocalDirectoryFileButtonClick(); });
    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(OpenLocalDirectoryFileButton);
    const struct {
        TOptionsListPage::Command Command;
        const char *Name;
        const char *Caption;
        const char *Item;
        QKeySequence Key;
        void (TIncomingCallsPage::*Handler)();
    } commands[] = {
        {TOptionsListPage::NewCommand, "NewLocalDirectoryEntryButton", "&New...", "&New Entry...",
         QKeySequence(Qt::Key_Insert), &TIncomingCallsPage::NewLocalDirectoryEntryButtonClick},
        {TOptionsListPage::EditCommand, "EditLocalDirectoryEntryButton", "&Edit...",
         "&Edit Entry Properties...", QKeySequence(Qt::Key_Return),
         &TIncomingCallsPage::EditLocalDirectoryEntryButtonClick},
        {TOptionsListPage::DeleteCommand, "DeleteLocalDirectoryEntryButton", "&Delete", "&Delete Entry",
         QKeySequence(Qt::Key_Delete), &TIncomingCallsPage::DeleteLocalDirectoryEntryButtonClick},
    };
    for (const auto &command : commands) {
        auto *button = new QPushButton(QString::fromUtf8(command.Caption), directory);
        m_Host.AddControl(QString::fromLatin1(command.Name), button);
        button->setAutoDefault(false);
        QAction *item = LocalDirectoryPopupMenu->addAction(QString::fromUtf8(command.Item));
        item->setShortcut(command.Key);
        const auto handler = command.Handler;
        LocalDirectoryListPage->AddCommand(command.Command, button, item,
                                           [this, handler] { (this->*handler)(); });
        listButtons->addWidget(button);
    }
    listButtons->addStretch();
    connect(LocalDirectoryListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { LocalDirectoryListViewSelectItem(); });
    connect(LocalDirectoryListView, &QTreeView::doubleClicked, this,
            [this] { LocalDirectoryListViewDblClick(); });
    auto *directoryRow = new QHBoxLayout(directory);
    directoryRow->addWidget(LocalDirectoryListView);
    directoryRow->addLayout(listButtons);

    auto *group = new QGroupBox(QStringLiteral("Default Call Handling"), page);
    m_Host.AddControl(QStringLiteral("DefaultCallHandlingGroupBox"), group);
    ScriptFileEdit = new QLineEdit(group);
    m_Host.AddControl(QStringLiteral("ScriptFileEdit"), ScriptFileEdit);
    BrowseForScriptFileButton = new QPushButton(QStringLiteral("&Browse for Script File..."), group);
    m_Host.AddControl(QStringLiteral("BrowseForScriptFileButton"), BrowseForScriptFileButton);
    MediaFileEdit = new QLineEdit(group);
    m_Host.AddControl(QStringLiteral("MediaFileEdit"), MediaFileEdit);
    BrowseForMediaFileButton = new QPushButton(QStringLiteral("B&rowse for Media File..."), group);
    m_Host.AddControl(QStringLiteral("BrowseForMediaFileButton"), BrowseForMediaFileButton);
    auto *grid = new QGridLayout(group);
    grid->addWidget(BuddyLabel(QStringLiteral("&Script File:"), ScriptFileEdit, group), 0, 0);
    grid->addWidget(ScriptFileEdit, 0, 1);
    grid->addWidget(BrowseForScriptFileButton, 0, 2);
    grid->addWidget(BuddyLabel(QStringLiteral("&Media File:"), MediaFileEdit, group), 1, 0);
    grid->addWidget(MediaFileEdit, 1, 1);
    grid->addWidget(BrowseForMediaFileButton, 1, 2);
    for (QPushButton *button : {BrowseForScriptFileButton, BrowseForMediaFileButton})
        button->setAutoDefault(false);
    connect(BrowseForScriptFileButton, &QPushButton::clicked, this,
            [this] { BrowseForScriptFileButtonClick(); });
    connect(BrowseForMediaFileButton, &QPushButton::clicked, this,
            [this] { BrowseForMediaFileButtonClick(); });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(directory);
}

TIncomingCallsPage::~TIncomingCallsPage() {
    // The model reads the lines until it is gone.
    LocalDirectoryListView->setModel(nullptr);
    delete m_LocalDirectoryModel;
}

void TIncomingCallsPage::Fill() {
    // The data folder, where the file dialog starts; a failure is not reported.
    m_DataPath = GetUserDataPath(QStringLiteral("\\Data"));
    QDir().mkpath(m_DataPath);
    if (const TDirectory *directory = gp_Directory) {
        m_LocalDirectoryPath = directory->LocalDirectoryFile;
        ScriptFileEdit->setText(directory->OtherIncomingCallsScriptFile);
        MediaFileEdit->setText(directory->OtherIncomingCallsMediaFile);
    }
    LoadLocalDirectoryFile();
    UpdateIncomingCallButtons();
}

void TIncomingCallsPage::Apply() {
    // The file itself was saved before any setting.
    if (TDirectory *directory = gp_Directory) {
        directory->OtherIncomingCallsScriptFile = ScriptFileEdit->text();
        directory->OtherIncomingCallsMediaFile = MediaFileEdit->text();
        directory->LocalDirectoryFile = m_LocalDirectoryPath;
    }
}

void TIncomingCallsPage::Shown() {
    IncomingCallsSheetShow();
}

void TIncomingCallsPage::AfterTranslation() {
    int column = 0;
    for (const char *caption : {"Name", "Number", "Script File", "Media File"})
        TranslateListViewColumn(LocalDirectoryListView, column++, QString::fromLatin1(caption));
}

void TIncomingCallsPage::SkinnedButtons(std::vector<QPushButton *> &buttons) const {
    buttons.insert(buttons.end(),
                   {OpenLocalDirectoryFileButton, BrowseForScriptFileButton, BrowseForMediaFileButton});
    SkinnedListButtons(*LocalDirectoryListPage, buttons);
}

bool TIncomingCallsPage::SaveIfModified() {
    if (m_LocalDirectoryModified && !SaveLocalDirectoryFile()) {
        ShowLocalDirectorySaveFailure();
        return false;
    }
    return true;
}

void TIncomingCallsPage::BrowseForScriptFileButtonClick() {
    ScriptFileEdit->setText(BrowseForScriptFile(m_Host.Dialog(), ScriptFileEdit->text()));
}

void TIncomingCallsPage::BrowseForMediaFileButtonClick() {
    MediaFileEdit->setText(BrowseForMediaFile(m_Host.Dialog(), MediaFileEdit->text()));
}

bool TIncomingCallsPage::ShowEntryDialog(CustomCallEntry_t &entry, bool isNew) {
    TCustomCallForm form(m_Host.Dialog(), &entry, isNew, m_Host.ChildSkinData());
    return ShowModalNoShortCut(&form) == OptionsEntryOk;
}

void TIncomingCallsPage::UpdateIncomingCallButtons() {
    const bool writable = IsWritableLocalDirectory(m_LocalDirectoryPath);
    const bool selected = LocalDirectoryListPage->Selected() >= 0;
    TListButtonStates states;
    states.New = writable;
    states.Edit = writable && selected;
    states.Delete = writable && selected;
    LocalDirectoryListPage->SetStates(states);
}

void TIncomingCallsPage::IncomingCallsSheetShow() {
    LocalDirectoryListPage->Show();
    UpdateIncomingCallButtons();
}

void TIncomingCallsPage::LocalDirectoryListViewSelectItem() {
    UpdateIncomingCallButtons();
}

void TIncomingCallsPage::LocalDirectoryListViewDblClick() {
    LocalDirectoryListPage->Run(TOptionsListPage::EditCommand);
}

void TIncomingCallsPage::LoadLocalDirectoryFile() {
    if (!m_LocalDirectoryPath.isEmpty() && !QFileInfo::exists(m_LocalDirectoryPath)) {
        QFile file(m_LocalDirectoryPath);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    m_LocalDirectoryLines->Clear();
    m_LocalDirectoryModel->Refresh();
    QString text;
    if (!m_LocalDirectoryPath.isEmpty() &&
        ReadTextFile(m_LocalDirectoryPath, text, TTextEncoding::UTF16LENoBOM)) {
        TStringList lines;
        lines.SetText(text);
        for (int i = lines.Count() - 1; i >= 0; --i)
            if (!IsValidLocalDirectoryLine(lines[i]))
                lines.Delete(i);
        for (int i = 0; i < lines.Count(); ++i)
            m_LocalDirectoryLines->Add(lines[i]);
    }
    m_LocalDirectoryModified = false;
    m_LocalDirectoryModel->Refresh();
    // Before the dialog is shown the view has no width yet: the first showing fits the columns.
    if (m_Host.Dialog()->isVisible())
        m_Host.FitListViewColumns(LocalDirectoryListView);
    if (m_LocalDirectoryLines->Count() > 0)
        LocalDirectoryListPage->Select(0);
    LocalDirectoryListPage->UpdateTabStop();
}

bool TIncomingCallsPage::SaveLocalDirectoryFile() {
    if (m_LocalDirectoryPath.isEmpty() ||
        !WriteTextFile(m_LocalDirectoryPath, m_LocalDirectoryLines->Text(), TTextEncoding::UTF16LE))
        return false;
    m_LocalDirectoryModified = false;
    return true;
}

void TIncomingCallsPage::AddLocalDirectoryLine(const QString &name, const QString &number,
                                               const QString &mediaFile, const QString &scriptFile,
                                               bool select) {
    const int position =
        m_LocalDirectoryLines->Add(MakeLocalDirectoryLine(name, number, mediaFile, scriptFile));
    m_LocalDirectoryModel->Refresh();
    if (select)
        LocalDirectoryListPage->Select(position);
    LocalDirectoryListPage->UpdateTabStop();
}

void TIncomingCallsPage::ShowLocalDirectorySaveFailure() {
    ShowMessageBox(m_Host.Dialog(),
                   m_Host.Translate(QStringLiteral("Unable to save the Hollex Pultra Local Directory file.")),
                   m_Host.Translate(QStringLiteral("Hollex Pultra")), MB_OK | MB_ICONEXCLAMATION);
}

bool TIncomingCallsPage::ConfirmSaveLocalDirectory() {
    if (!m_LocalDirectoryModified)
        return true;
    const QString text =
        m_Host.Translate(QStringLiteral(
            "You have made changes to the Hollex Pultra Local Directory file that have not been saved.")) +
        QStringLiteral("\n\n") +
        m_Host.Translate(QStringLiteral(
            "Do you want to save these changes before opening a different Pultra Local Directory file?"));
    const int answer =
        ShowMessageBox(m_Host.Dialog(), text, m_Host.Translate(QStringLiteral("Hollex Pultra")),
                       MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    // A failed save is shown and stops the open, so that the changes are not lost with it.
    if (!SaveLocalDirectoryFile()) {
        ShowLocalDirectorySaveFailure();
        return false;
    }
    return true;
}

void TIncomingCallsPage::OpenLocalDirectoryFileButtonClick() {
    if (!ConfirmSaveLocalDirectory())
        return;
    TOpenFileRequest request;
    request.Owner = m_Host.Dialog();
    request.Title = m_Host.Translate(QStringLiteral("Browse for Hollex Pultra Local Directory File"));
    request.DefaultExtension = QStringLiteral("csv");
    request.Filter = OpenFileFilter(
        m_Host.Translate(QStringLiteral("Comma-separated value files (*.csv)|*.csv|All files (*.*)|*.*")));
    StartOpenFileAt(request, m_LocalDirectoryPath, m_DataPath);
    QString chosen;
    if (!BrowseForOpenFile(request, chosen))
        return;
    m_LocalDirectoryPath = chosen;
    UpdateIncomingCallButtons();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadLocalDirectoryFile();
    QApplication::restoreOverrideCursor();
    m_LocalDirectoryModified = false;
    UpdateIncomingCallButtons();
}

void TIncomingCallsPage::NewLocalDirectoryEntryButtonClick() {
    if (!IsWritableLocalDirectory(m_LocalDirectoryPath))
        return;
    CustomCallEntry_t entry;
    if (ShowEntryDialog(entry, true)) {
        AddLocalDirectoryLine(entry.Name, entry.Number, entry.MediaFile, entry.ScriptFile, true);
        m_LocalDirectoryModified = true;
    }
    if (LocalDirectoryListPage->Selected() >= 0)
        LocalDirectoryListView->setFocus();
    UpdateIncomingCallButtons();
    LocalDirectoryListPage->Button(TOptionsListPage::NewCommand)->setFocus();
}

void TIncomingCallsPage::EditLocalDirectoryEntryButtonClick() {
    const int row = LocalDirectoryListPage->Selected();
    if (row < 0 || !IsWritableLocalDirectory(m_LocalDirectoryPath))
        return;
    const auto texts = m_LocalDirectoryModel->Row(row);
    CustomCallEntry_t entry{
        texts[TLocalDirectoryModel::NameColumn], texts[TLocalDirectoryModel::NumberColumn],
        texts[TLocalDirectoryModel::ScriptFileColumn], texts[TLocalDirectoryModel::MediaFileColumn]};
    if (ShowEntryDialog(entry, false)) {
        // The edited line takes its sorted place, which may be another row.
        m_LocalDirectoryLines->Delete(row);
        AddLocalDirectoryLine(entry.Name, entry.Number, entry.MediaFile, entry.ScriptFile, true);
        m_LocalDirectoryModified = true;
    }
    LocalDirectoryListView->setFocus();
    UpdateIncomingCallButtons();
}

void TIncomingCallsPage::DeleteLocalDirectoryEntryButtonClick() {
    const int row = LocalDirectoryListPage->Selected();
    if (row < 0 || !IsWritableLocalDirectory(m_LocalDirectoryPath))
        return;
    const int next = RowAfterDelete(row, m_LocalDirectoryLines->Count());
    m_LocalDirectoryLines->Delete(row);
    m_LocalDirectoryModel->Refresh();
    LocalDirectoryListPage->Select(next);
    LocalDirectoryListPage->UpdateTabStop();
    m_LocalDirectoryModified = true;
    UpdateIncomingCallButtons();
}
