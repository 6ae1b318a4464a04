#pragma once
// Folders the program reads and writes. Tests point them at temporary folders through environment
// variables: PULTRA_DOCUMENTS_DIR, PULTRA_PROGRAM_DIR.
#include <QString>

// The user's Documents folder without a trailing separator; empty when it cannot be determined.
QString DocumentsFolder();
// The folder of the running program (or PULTRA_PROGRAM_DIR) without a trailing separator.
QString ProgramFolder();
// Adds a trailing '/' when missing.
QString IncludeTrailingPathDelimiter(const QString &path);
// Creates the folder with all missing parents; true when it exists afterwards.
bool ForceDirectories(const QString &path);
