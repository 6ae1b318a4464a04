#pragma once
// Ini files as the program's settings files expect them: sections and keys found without regard to case,
// sections and keys kept in file order, values trimmed but otherwise read as written (no quote stripping),
// "Name=Value" lines. TMemIniFile works in memory until UpdateFile; TIniFile writes through on every change.
#include "platform/StringList.h"

#include <QString>
#include <memory>
#include <vector>

class TMemIniFile {
public:
    // Reads the file when it exists (encoding from its byte-order mark, else `encoding`). A file that
    // exists but cannot be read throws std::runtime_error("Cannot open file ..."), as the class
    // library does, so that a later UpdateFile cannot overwrite what was never read.
    explicit TMemIniFile(const QString &fileName, TTextEncoding encoding = TTextEncoding::Default);
    virtual ~TMemIniFile() = default;

    QString FileName() const { return m_FileName; }
    TTextEncoding Encoding() const { return m_Encoding; }
    void SetEncoding(TTextEncoding e) { m_Encoding = e; }
    // True when the file existed and was read.
    bool Loaded() const { return m_Loaded; }
    // The line break UpdateFile writes: a file read keeps the one its first line ends with (an
    // administrator's LF file stays LF); otherwise CR LF, as the program's settings files have it.
    QString LineBreak() const { return m_LineBreak; }
    void SetLineBreak(const QString &lineBreak) { m_LineBreak = lineBreak; }

    // A key with an empty value gives the empty text, not def.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // A new section goes to the end, a new key after the section's last entry (in a section of
    // comments only, before its closing blank lines). Line breaks in the section, key or value
    // become blanks, so that they cannot add lines to the file.
    virtual void WriteString(const QString &section, const QString &key, const QString &value);
    // Adds a line that is no "name=value" line (one ReadSectionValues gave as it stands) where a new
    // key would go. Blank lines, comments and lines that would read as a section are not added.
    virtual void WriteLine(const QString &section, const QString &line);
    // Decimal or "0x"/"$" hexadecimal; anything else gives def.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    void WriteInteger(const QString &section, const QString &key, int value);
    // "0" is false, any other integer true; a non-number gives def.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    void WriteBool(const QString &section, const QString &key, bool value); // "1" / "0"
    // Floats always with '.', whatever the locale.
    double ReadFloat(const QString &section, const QString &key, double def) const;
    void WriteFloat(const QString &section, const QString &key, double value);

    // True when the section holds at least one key.
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Each reader clears the list first. Comment and blank lines are not reported.
    void ReadSection(const QString &section, TStringList &keys) const;
    void ReadSections(TStringList &sections) const;
    void ReadSectionValues(const QString &section, TStringList &lines) const;
    virtual void EraseSection(const QString &section);
    virtual void DeleteKey(const QString &section, const QString &key);

    // The whole file as lines, and replacing it from lines.
    void GetStrings(TStringList &lines) const;
    void SetStrings(const TStringList &lines);
    void Clear();
    // Writes the file in the encoding; returns false on failure. Lines before the first section,
    // comments and blank lines are written back where they stood.
    virtual bool UpdateFile();
    // Changes the file name; with reload, reads the new file (empty when it does not exist).
    void Rename(const QString &fileName, bool reload);

private:
    struct Section {
        QString Name;
        TStringList Lines; // "key=value" lines, and other lines as they stand
    };
    Section *FindSection(const QString &name);
    const Section *FindSection(const QString &name) const;
    Section *AddSection(const QString &name);
    // Where a new entry of the section goes.
    static int EntryPosition(const Section &s);
    void Parse(const QString &text);
    void Load();
    QString m_FileName;
    TTextEncoding m_Encoding;
    TTextEncoding m_ReadEncoding; // for a file without a byte-order mark
    bool m_Loaded = false;
    QString m_LineBreak = QStringLiteral("\r\n");
    TStringList m_Leading; // lines before the first section
    std::vector<std::unique_ptr<Section>> m_Sections;
};

// The key reads back as written: not empty, no character up to the blank at either end (reading
// trims them), no ";" or "[" first (a comment, a section), no "=" or line break, no lone surrogate
// (the file's encoding has none).
bool IniKeyReadsBack(const QString &key);

// Each change is written at once; a failed write throws std::runtime_error("Unable to write to ...").
class TIniFile : public TMemIniFile {
public:
    using TMemIniFile::TMemIniFile;
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    void WriteLine(const QString &section, const QString &line) override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &key) override;

private:
    void WriteThrough();
};
