// The local directory editor on the options dialog's "Incoming Calls" page: the lines of the
// operator's UTF-16 directory file, edited in the dialog and written back at OK.
#include "console/settings/Options.h"

#include "console/Browseutilunit.h"
#include "console/Dialogutilunit.h"
#include "console/MessageBox.h"
#include "console/people/CustomCallForm.h"
#include "console/people/LocalDirectory.h"
#include "console/settings/LocalDirectoryModel.h"
#include "console/settings/OptionsListPage.h"
#include "console/settings/OptionsListRules.h"
#include "engine/Lang.h"
#include "platform/StringList.h"
#include "platform/TextEncoding.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeView>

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

bool TOptionsForm::ShowEntryDialog(CustomCallEntry_t &entry, bool isNew) {
    TCustomCallForm form(this, &entry, isNew, m_ChildSkinData);
    return ShowModalNoShortCut(&form) == OkResult;
}

void TOptionsForm::UpdateIncomingCallButtons() {
    const bool writable = IsWritableLocalDirectory(m_LocalDirectoryPath);
    const bool selected = LocalDirectoryListPage->Selected() >= 0;
    TListButtonStates states;
    states.New = writable;
    states.Edit = writable && selected;
    states.Delete = writable && selected;
    LocalDirectoryListPage->SetStates(states);
}

void TOptionsForm::IncomingCallsSheetShow() {
    LocalDirectoryListPage->Show();
    UpdateIncomingCallButtons();
}

void TOptionsForm::LocalDirectoryListViewSelectItem() {
    UpdateIncomingCallButtons();
}

void TOptionsForm::LocalDirectoryListViewDblClick() {
    LocalDirectoryListPage->Run(TOptionsListPage::EditCommand);
}

void TOptionsForm::LoadLocalDirectoryFile() {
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
    if (isVisible())
        FitListViewColumns(LocalDirectoryListView);
    if (m_LocalDirectoryLines->Count() > 0)
        LocalDirectoryListPage->Select(0);
    LocalDirectoryListPage->UpdateTabStop();
}

bool TOptionsForm::SaveLocalDirectoryFile() {
    if (m_LocalDirectoryPath.isEmpty() ||
        !WriteTextFile(m_LocalDirectoryPath, m_LocalDirectoryLines->Text(), TTextEncoding::UTF16LE))
        return false;
    m_LocalDirectoryModified = false;
    return true;
}

void TOptionsForm::AddLocalDirectoryLine(const QString &name, const QString &number, const QString &mediaFile,
                                         const QString &scriptFile, bool select) {
    const int position =
        m_LocalDirectoryLines->Add(MakeLocalDirectoryLine(name, number, mediaFile, scriptFile));
    m_LocalDirectoryModel->Refresh();
    if (select)
        LocalDirectoryListPage->Select(position);
    LocalDirectoryListPage->UpdateTabStop();
}

void TOptionsForm::ShowLocalDirectorySaveFailure() {
    MessageBoxInfo_t box;
    box.Owner = this;
    box.Text = OptionsLang->TranslateUserMessage(
        QStringLiteral("Unable to save the Hollex Pultra Local Directory file."));
    box.Caption = OptionsLang->TranslateUserMessage(QStringLiteral("Hollex Pultra"));
    box.Flags = MB_OK | MB_ICONEXCLAMATION;
    ShowMessageBox(box);
}

bool TOptionsForm::ConfirmSaveLocalDirectory() {
    if (!m_LocalDirectoryModified)
        return true;
    MessageBoxInfo_t box;
    box.Owner = this;
    box.Text =
        OptionsLang->TranslateUserMessage(QStringLiteral(
            "You have made changes to the Hollex Pultra Local Directory file that have not been saved.")) +
        QStringLiteral("\n\n") +
        OptionsLang->TranslateUserMessage(QStringLiteral(
            "Do you want to save these changes before opening a different Pultra Local Directory file?"));
    box.Caption = OptionsLang->TranslateUserMessage(QStringLiteral("Hollex Pultra"));
    box.Flags = MB_YESNOCANCEL | MB_ICONEXCLAMATION;
    const int answer = ShowMessageBox(box);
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

void TOptionsForm::OpenLocalDirectoryFileButtonClick() {
    if (!ConfirmSaveLocalDirectory())
        return;
    TOpenFileRequest request;
    request.Owner = this;
    request.Title =
        OptionsLang->TranslateUserMessage(QStringLiteral("Browse for Hollex Pultra Local Directory File"));
    request.DefaultExtension = QStringLiteral("csv");
    request.Filter = OpenFileFilter(OptionsLang->TranslateUserMessage(
        QStringLiteral("Comma-separated value files (*.csv)|*.csv|All files (*.*)|*.*")));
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

void TOptionsForm::NewLocalDirectoryEntryButtonClick() {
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

void TOptionsForm::EditLocalDirectoryEntryButtonClick() {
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

void TOptionsForm::DeleteLocalDirectoryEntryButtonClick() {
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
