#pragma once
// The operator's own directory: "Data/LocalDir.csv", UTF-16 little-endian text with one entry a line
// (name, number, media file, script file as comma text). The options dialog edits the same file
// through the line functions below. GUI thread only.
#include "console/people/Directory.h"

class TLocalDirectory : public TDirectoryBase {
public:
    TLocalDirectory(const QString &fileName, bool enabled, int sortMode);
    ~TLocalDirectory() override;

    QString GetName() const override { return QStringLiteral("Ovarn Pultra Local Directory"); }
    // The file's entries, sorted by the sort mode; false when it cannot be read.
    bool Load() override;
    bool Clear() override;
    int GetCount() const override { return m_Entries.Count(); }
    int GetAll() override { return CopyAll(m_Entries); }
    // Nothing without flag 16; the number test looks at the phone number.
    int Search(const QString &text, int flags, bool partial) override;
    void SortByName() override { m_Entries.SortBy(&TDirectoryEntry::CompareByName); }
    void SortByNumber() override { m_Entries.SortBy(&TDirectoryEntry::CompareByNumber); }
    TDirectoryEntry *FindEntry(TEntrySerial serial) const override { return m_Entries.Find(serial); }

    const QString &FileName() const { return m_FileName; }
    // Clear, the new path, Load.
    void SetFileName(const QString &path);
    bool LoadFromFile();
    // Sorted lines without case duplicates, with the byte-order mark and CR LF; the old file stays
    // when the new one cannot be written whole.
    bool SaveToFile() const;

private:
    QString m_FileName;
    TDirectoryEntries m_Entries;
};

// Splits one line of the file; true when it has a name and a number.
bool ParseLocalDirectoryLine(const QString &line, QString &name, QString &number, QString &mediaFile,
                             QString &scriptFile);
bool IsValidLocalDirectoryLine(const QString &line);
// The line the writer makes of the four fields.
QString MakeLocalDirectoryLine(const QString &name, const QString &number, const QString &mediaFile,
                               const QString &scriptFile);
