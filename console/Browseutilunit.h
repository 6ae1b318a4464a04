#pragma once
// The per-user data folder and the three file-browse dialogs.
#include <QString>
#include <functional>

class QWidget;

// The data root followed by the sub-path ("\Profiles\" or "/Profiles/"; backslashes become "/").
// The root is Documents + "/Ovarn/Korvo/Pultra"; without a Documents folder the program's folder,
// and where that cannot be written (an installed program) the user's own data folder + the same
// "/Ovarn/Korvo/Pultra", so that profiles and logs are never lost. The folder is not created here.
QString GetUserDataPath(const QString &subPath);

// Each returns the chosen file's full path, or currentPath unchanged when nothing was chosen.
QString BrowseForScriptFile(QWidget *owner, const QString &currentPath);
QString BrowseForMediaFile(QWidget *owner, const QString &currentPath);
QString BrowseForSkinFile(QWidget *owner, const QString &currentPath);

// What an open-file dialog is asked to show. The filter is in the dialog's own form
// ("Text files (*.txt);;All files (*)").
struct TOpenFileRequest {
    QWidget *Owner = nullptr;
    QString Title;
    QString Filter;
    QString DefaultExtension;
    QString Folder;   // empty: the dialog's own default
    QString FileName; // filled in when the dialog starts at an existing file
    // A save dialog asks it with the name as typed, before the dialog reads the name (it takes the
    // quoted parts of a name for several names); false keeps the dialog open, the check having said
    // why.
    std::function<bool(QWidget *dialog, const QString &typed)> TakesTypedName;
};

// Tests put a hook in place that answers every open-file dialog: true with the chosen path, false
// for a cancelled dialog. An empty hook restores the real dialog.
using TOpenFileHook = std::function<bool(const TOpenFileRequest &request, QString &chosen)>;
void SetOpenFileHook(TOpenFileHook hook);

// The dialog starts at the current file when it exists, otherwise in the default folder when that
// exists.
void StartOpenFileAt(TOpenFileRequest &request, const QString &currentPath, const QString &defaultFolder);
// The open-file dialog for the request; false when cancelled, else the chosen file's full path.
bool BrowseForOpenFile(const TOpenFileRequest &request, QString &chosen);
// The save-file dialog for the request; false when cancelled, else the chosen file's full path.
bool BrowseForSaveFile(const TOpenFileRequest &request, QString &chosen);
// Tests put a hook in place that answers every save-file dialog as the open-file hook does.
using TSaveFileHook = std::function<bool(const TOpenFileRequest &request, QString &chosen)>;
void SetSaveFileHook(TSaveFileHook hook);

// "Text files (*.txt)|*.txt|All files (*.*)|*.*" in the dialog's form; "*.*" becomes "*".
QString OpenFileFilter(const QString &pairs);
