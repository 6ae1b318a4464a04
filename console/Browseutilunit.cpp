/*
 * Finds the per-user data folder and runs the file dialogs. The script, media and skin browsers
 * share one helper, which translates the texts, picks the starting place and asks for an open
 * dialog. Open and save requests each try their own hook first and otherwise run the same checked
 * dialog in the matching mode. The hooks are process-wide state, so one that is set stays in force
 * until it is replaced.
 */
#include "console/Browseutilunit.h"

#include "console/Localeutil.h"
#include "console/Utilities.h"
#include "console/widgets/Dialogutilunit.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

namespace {

// Starts with a slash because it is appended straight to a root folder.
const QString DataFolder = QStringLiteral("/Ovarn/Korvo/Pultra");

// The static is built on first use, so a hook can be set even during static initialization. The
// reference lets the setter assign to it.
TOpenFileHook &HookSlot() {
    static TOpenFileHook hook;
    return hook;
}

TSaveFileHook &SaveHookSlot() {
    static TSaveFileHook hook;
    return hook;
}

QString BrowseForFile(QWidget *owner, const QString &currentPath, const QString &title, const QString &filter,
                      const QString &extension, const QString &defaultFolder) {
    TOpenFileRequest request;
    request.Owner = owner;
    request.Title = TranslateMessage(title);
    // Translation comes before conversion, so the translated text must keep the
    // "description|pattern" pairs.
    request.Filter = OpenFileFilter(TranslateMessage(filter));
    request.DefaultExtension = extension;
    StartOpenFileAt(request, currentPath, defaultFolder);
    QString chosen;
    return BrowseForOpenFile(request, chosen) ? chosen : currentPath;
}

} // namespace

QString GetUserDataPath(const QString &subPath) {
    QString root;
    const QString documents = DocumentsFolder();
    if (!documents.isEmpty()) {
        root = documents + DataFolder;
        HelperTracer().Trace("Returning Pultra path as 1 %s", root.toUtf8().constData());
    } else {
        root = ProgramFolder();
        if (!QFileInfo(root).isWritable())
            root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + DataFolder;
        HelperTracer().Trace("Returning Pultra path as 2 %s", root.toUtf8().constData());
    }
    // Backslashes are replaced by hand because fromNativeSeparators changes them only on Windows.
    // No separator is added, so the sub-path must begin with one: "\Profiles\" ends up as root +
    // "/Profiles/".
    return root + QDir::fromNativeSeparators(QString(subPath).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

void SetOpenFileHook(TOpenFileHook hook) {
    HookSlot() = std::move(hook);
}

void SetSaveFileHook(TSaveFileHook hook) {
    SaveHookSlot() = std::move(hook);
}

// When neither place exists the request keeps the folder it came with. A file name is set only for
// an existing file.
void StartOpenFileAt(TOpenFileRequest &request, const QString &currentPath, const QString &defaultFolder) {
    const QFileInfo current(currentPath);
    if (!currentPath.isEmpty() && current.isFile()) {
        request.Folder = current.absolutePath();
        request.FileName = current.fileName();
    } else if (QFileInfo(defaultFolder).isDir()) {
        request.Folder = defaultFolder;
    }
}

namespace {

// The file dialog whose accept asks the request's check first.
class TCheckedFileDialog : public QFileDialog {
public:
    explicit TCheckedFileDialog(const TOpenFileRequest &request)
        : QFileDialog(request.Owner, request.Title, request.Folder, request.Filter),
          m_TakesTypedName(request.TakesTypedName) {}

    void accept() override {
        // A folder typed is one the dialog goes into.
        const auto *typed = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // A relative name is resolved against the folder on display, not the process's working
        // folder. If the dialog has no such edit field, the check is skipped and the normal accept
        // runs.
        if (m_TakesTypedName && typed && !QFileInfo(directory(), typed->text()).isDir() &&
            !m_TakesTypedName(this, typed->text()))
            return;
        QFileDialog::accept();
    }

private:
    const std::function<bool(QWidget *dialog, const QString &typed)> m_TakesTypedName;
};

// The desktop's file dialog for either direction; the chosen path made absolute.
bool RunFileDialog(const TOpenFileRequest &request, bool save, QString &chosen) {
    TCheckedFileDialog dialog(request);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must allow a name that does not exist yet, while opening insists on an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Added to a name typed without an extension: with "txt", "notes" becomes "notes.txt".
    dialog.setDefaultSuffix(request.DefaultExtension);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    // The empty-list test guards first() below. On either failure chosen is left untouched.
    if (ShowModalNoShortCut(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    return true;
}

} // namespace

bool BrowseForOpenFile(const TOpenFileRequest &request, QString &chosen) {
    // The hook is copied out of its slot, so it stays alive even if it replaces itself during the
    // call. An accepted answer with an empty path counts as cancelled.
    if (const TOpenFileHook hook = HookSlot())
        return hook(request, chosen) && !chosen.isEmpty();
    return RunFileDialog(request, false, chosen);
}

bool BrowseForSaveFile(const TOpenFileRequest &request, QString &chosen) {
    if (const TSaveFileHook hook = SaveHookSlot())
        return hook(request, chosen) && !chosen.isEmpty();
    return RunFileDialog(request, true, chosen);
}

QString OpenFileFilter(const QString &pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Steps by pairs and ignores a last part without a partner. An empty text gives one part and
    // therefore an empty filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QString patterns = parts[i + 1];
        // "*" also matches names without a dot, which "*.*" would leave out.
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The dialog takes the patterns from the parentheses of the description.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // Cuts the old pattern list off the description before the converted one is added: "All
        // files (*.*)|*.*" becomes "All files (*)". Only the last parenthesis counts, so earlier
        // ones in the description survive.
        if (open >= 0)
            description = description.left(open).trimmed();
        filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString BrowseForScriptFile(QWidget *owner, const QString &currentPath) {
    return BrowseForFile(
        owner, currentPath, QStringLiteral("Browse for Script File"),
        QStringLiteral("Text files (*.txt)|*.txt|Rich Text Format (*.rtf)|*.rtf|All files (*.*)|*.*"),
        QStringLiteral("txt"), GetUserDataPath(QStringLiteral("/Scripts")));
}

QString BrowseForMediaFile(QWidget *owner, const QString &currentPath) {
    return BrowseForFile(owner, currentPath, QStringLiteral("Browse for Media File"),
                         QStringLiteral("Audio files (*.wav)|*.wav|All files (*.*)|*.*"),
                         QStringLiteral("wav"), GetUserDataPath(QStringLiteral("/Sounds")));
}

QString BrowseForSkinFile(QWidget *owner, const QString &currentPath) {
    // Skins start in the program's folder, unlike scripts and sounds, which start under the user's
    // data path.
    return BrowseForFile(owner, currentPath, QStringLiteral("Browse for Skin File"),
                         QStringLiteral("Skin files (*.ini)|*.ini|All files (*.*)|*.*"),
                         QStringLiteral("ini"), ProgramFolder() + QStringLiteral("/Skins"));
}
