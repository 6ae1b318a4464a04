#pragma once
// Folders the program reads and writes. Tests point them at temporary folders through environment
// variables: PULTRA_DOCUMENTS_DIR, PULTRA_PROGRAM_DIR.
#include <QString>

// The user's Documents folder without a trailing separator; empty when it cannot be determined.
// PULTRA_DOCUMENTS_DIR set but empty stands for a Documents folder that cannot be found.
QString DocumentsFolder();
// The folder of the running program (or PULTRA_PROGRAM_DIR) without a trailing separator.
QString ProgramFolder();
// Adds a trailing '/' when missing. An empty path (the current folder) stays empty rather than
// turning into the root folder.
QString IncludeTrailingPathDelimiter(const QString &path);
// Creates the folder with all missing parents; true when it exists afterwards.
bool ForceDirectories(const QString &path);
