#pragma once
// The options dialog's "Incoming Calls" page: the local directory editor over the lines of the
// operator's UTF-16 directory file, written back at OK, and the default call handling.
#include "console/settings/OptionsPage.h"

#include <memory>

class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;
class TLocalDirectoryModel;
class TOptionsListPage;
class TStringList;
struct CustomCallEntry_t;

class TIncomingCallsPage : public TOptionsPage {
public:
    explicit TIncomingCallsPage(TOptionsPageHost &host);
    ~TIncomingCallsPage() override;

    void Fill() override;
    void Apply() override;
    void Shown() override;
    void AfterTranslation() override;
    void SkinnedButtons(std::vector<QPushButton *> &buttons) const override;

    // The edited file written before any setting at OK; false (the failure shown) keeps the dialog
    // open with nothing written and nothing lost.
    bool SaveIfModified();

    void IncomingCallsSheetShow();
    void LocalDirectoryListViewSelectItem();
    void LocalDirectoryListViewDblClick();
    void NewLocalDirectoryEntryButtonClick();
    void EditLocalDirectoryEntryButtonClick();
    void DeleteLocalDirectoryEntryButtonClick();
    void OpenLocalDirectoryFileButtonClick();
    void BrowseForScriptFileButtonClick();
    void BrowseForMediaFileButtonClick();
    void UpdateIncomingCallButtons();
    void LoadLocalDirectoryFile();
    // false when the file could not be written; the lines stay modified then.
    bool SaveLocalDirectoryFile();
    void AddLocalDirectoryLine(const QString &name, const QString &number, const QString &mediaFile,
                               const QString &scriptFile, bool select);
    // false when the open is to stop: Cancel, or a save after Yes that failed.
    bool ConfirmSaveLocalDirectory();
    QString LocalDirectoryPath() const { return m_LocalDirectoryPath; }
    bool LocalDirectoryModified() const { return m_LocalDirectoryModified; }
    const TStringList *LocalDirectoryLines() const { return m_LocalDirectoryLines.get(); }

    QMenu *LocalDirectoryPopupMenu;
    QTreeView *LocalDirectoryListView;
    TOptionsListPage *LocalDirectoryListPage;
    QPushButton *OpenLocalDirectoryFileButton;
    QLineEdit *ScriptFileEdit;
    QPushButton *BrowseForScriptFileButton;
    QLineEdit *MediaFileEdit;
    QPushButton *BrowseForMediaFileButton;

private:
    void ShowLocalDirectorySaveFailure();
    // The local directory's entry dialog on the entry; true when confirmed.
    bool ShowEntryDialog(CustomCallEntry_t &entry, bool isNew);

    QString m_DataPath;
    QString m_LocalDirectoryPath;
    std::unique_ptr<TStringList> m_LocalDirectoryLines;
    TLocalDirectoryModel *m_LocalDirectoryModel = nullptr;
    bool m_LocalDirectoryModified = false;
};
