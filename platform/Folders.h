#pragma once
// Folders the program reads and writes. Tests point them at temporary folders through environment
// variables: PULTRA_DOCUMENTS_DIR, PULTRA_PROGRAM_DIR, PULTRA_SITE_DIR.
#include <QString>

// The user's Documents folder without a trailing separator; empty when it cannot be determined.
// PULTRA_DOCUMENTS_DIR set but empty stands for a Documents folder that cannot be found.
QString DocumentsFolder();
// The folder of the running program (or PULTRA_PROGRAM_DIR) without a trailing separator.
QString ProgramFolder();
// The folder of what the site sets (<sysconfdir>/pultra, or PULTRA_SITE_DIR) without a trailing
// separator: the administrator password's stored form, "PultraConfig.xml", "Certs", site templates.
// The package ships nothing there, so no upgrade touches it.
QString SiteFolder();
// "<site folder>/<relative>" when that file or folder exists, otherwise "<program folder>/<relative>":
// the site's file is read before the one an older installation kept beside the programs.
QString SiteOrProgramPath(const QString &relative);
// The certificate folder of a host, with a trailing '/': "Certs/<host>/" of the site folder when it
// is there, otherwise of the program folder.
QString CertificateFolder(const QString &host);
// Adds a trailing '/' when missing. An empty path (the current folder) stays empty rather than
// turning into the root folder.
QString IncludeTrailingPathDelimiter(const QString &path);
// Creates the folder with all missing parents; true when it exists afterwards.
bool ForceDirectories(const QString &path);
