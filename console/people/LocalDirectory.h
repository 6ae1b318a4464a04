#pragma once
// The operator's own directory: "Data/LocalDir.csv", UTF-16 little-endian text with one entry a line
// (name, number, media file, script file as comma text). The options dialog edits the same file
// through the line functions below. GUI thread only, but for the background load's own worker.
#include "console/people/Directory.h"
#include "console/people/DirectoryLoad.h"

#include <functional>

class TLocalDirectory : public TEntriesDirectory {
public:
    TLocalDirectory(const QString &fileName, bool enabled, int sortMode);
    ~TLocalDirectory() override;

    QString GetName() const override { return QStringLiteral("Ovarn Pultra Local Directory"); }
    // The file's entries, sorted by the sort mode; false when it cannot be read. In the background
    // (see SetLoadsInBackground) the file is read off the GUI thread and its entries replace the
    // list when the read is through; false only when there is no file.
    bool Load() override;
    // The window's source reads in the background; a source made elsewhere reads at once.
    void SetLoadsInBackground(bool on) { m_InBackground = on; }
    bool Loading() const { return m_Load.Pending(); }
    // Waits for a running load and takes its entries over now (before an edit is saved).
    void FinishLoading() { m_Load.Finish(); }
    // Told once a background load's entries are in.
    std::function<void()> OnLoaded;
    bool Clear() override;

    const QString &FileName() const { return m_FileName; }
    // Clear, the new path, Load.
    void SetFileName(const QString &path);
    bool LoadFromFile();
    // Sorted lines without case duplicates, with the byte-order mark and CR LF; the old file stays
    // when the new one cannot be written whole. A load still running is taken over first, so that
    // no part of a list is written over the file.
    bool SaveToFile() const;

private:
    // The file's entries into `entries`; false when it cannot be read.
    static bool ReadEntries(const QString &fileName, TDirectoryEntries &entries);

    QString m_FileName;
    bool m_InBackground = false;
    // Last, so that its worker is joined before the members above go.
    mutable TDirectoryLoad m_Load;
};

// Splits one line of the file; true when it has a name and a number.
bool ParseLocalDirectoryLine(const QString &line, QString &name, QString &number, QString &mediaFile,
                             QString &scriptFile);
bool IsValidLocalDirectoryLine(const QString &line);
// The line the writer makes of the four fields.
QString MakeLocalDirectoryLine(const QString &name, const QString &number, const QString &mediaFile,
                               const QString &scriptFile);
