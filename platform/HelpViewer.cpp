#include "platform/HelpViewer.h"

#include "platform/Folders.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <utility>

namespace {

THelpViewer *&CurrentViewer() {
    static THelpViewer *viewer = THelpViewer::Desktop();
    return viewer;
}

THelpViewer::TMissingFileNotice &MissingFileNotice() {
    static THelpViewer::TMissingFileNotice notice;
    return notice;
}

} // namespace

std::intptr_t THelpViewer::Run(QWidget *window, const QString &file, unsigned command, std::uintptr_t) {
    if (command != DisplayContents && command != DisplayIndex && command != HelpContext)
        return 0;
    const QString path = AllowedHelpFile(file);
    if (path.isEmpty()) {
        // A file outside the language folders is refused without a word; a missing one is reported.
        if (!QFileInfo(file).isFile())
            if (const TMissingFileNotice notice = MissingFileNotice())
                notice(window, file);
        return 0;
    }
    // A local file URL goes to the desktop's handler for the file type, never through a shell.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 1 : 0;
}

THelpViewer *THelpViewer::Current() {
    return CurrentViewer();
}

void THelpViewer::SetCurrent(THelpViewer *viewer) {
    CurrentViewer() = viewer;
}

THelpViewer *THelpViewer::Desktop() {
    static THelpViewer desktop;
    return &desktop;
}

QString THelpViewer::AllowedHelpFile(const QString &file) {
    const QString program = ProgramFolder();
    if (file.isEmpty() || program.isEmpty() || !QFileInfo(file).isAbsolute())
        return QString();
    const QString langs = QFileInfo(program + QStringLiteral("/Langs")).canonicalFilePath();
    const QFileInfo info(file);
    // Canonical paths, so that neither ".." nor a link leads out of the language folders.
    const QString path = info.canonicalFilePath();
    if (langs.isEmpty() || path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    return path.startsWith(langs + QLatin1Char('/')) ? path : QString();
}

void THelpViewer::SetMissingFileNotice(TMissingFileNotice notice) {
    MissingFileNotice() = std::move(notice);
}
