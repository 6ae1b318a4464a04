/*
 * Keeps an ini file in memory as lines grouped by section and splits those lines again on each
 * lookup, so comments and blank lines survive a rewrite. Load reads the text and Parse sorts it
 * into the leading lines and the sections. The readers go through FindSection and FindKey, and the
 * typed ones convert what ReadString returns. GetStrings puts the lines back together for
 * UpdateFile, which TIniFile calls after each change it overrides.
 */
#include "platform/IniFile.h"

#include <QFileInfo>
#include <stdexcept>

namespace {

// Trimming takes characters up to the blank, not every Unicode space.
QString TrimBlanks(const QString &s) {
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end && s[start].unicode() <= ' ')
        ++start;
    while (end > start && s[end - 1].unicode() <= ' ')
        --end;
    return s.mid(start, end - start);
}

bool IsBlankLine(const QString &line) {
    return TrimBlanks(line).isEmpty();
}

// The semicolon counts only as the first visible character: "a=1 ; x" is a key line whose value is
// "1 ; x".
bool IsCommentOrBlank(const QString &line) {
    const QString t = TrimBlanks(line);
    return t.isEmpty() || t.startsWith(QLatin1Char(';'));
}

// A key line is "name=value"; the name is trimmed, the value taken as written.
bool SplitKeyLine(const QString &line, QString *name, QString *value) {
    if (IsCommentOrBlank(line))
        return false;
    // The first "=" splits, so "a=b=c" gives the name "a" and the value "b=c".
    const qsizetype sep = line.indexOf(QLatin1Char('='));
    if (sep < 0)
        return false;
    if (name)
        *name = TrimBlanks(line.left(sep));
    if (value)
        *value = TrimBlanks(line.mid(sep + 1)); // blanks around "=" are not part of the value
    return true;
}

bool SameName(const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Returns an index into lines, or -1. With duplicate names the first one wins; ReadString and
// WriteString both search here, so they meet the same line.
int FindKey(const TStringList &lines, const QString &key) {
    const QString wanted = TrimBlanks(key);
    QString name;
    for (int i = 0; i < lines.Count(); ++i)
        if (SplitKeyLine(lines.Strings(i), &name, nullptr) && SameName(name, wanted))
            return i;
    return -1;
}

// A line break inside a name or value would start a new line in the file.
QString OneLine(const QString &s) {
    QString result = s;
    // The pair goes first, so that a CR LF becomes one blank and not two.
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

int DigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Sets result only on success. The sign comes before the base prefix: "-$10" is -16, while "$-10"
// fails.
bool ParseInteger(const QString &text, int &result) {
    const QString s = TrimBlanks(text);
    qsizetype p = 0;
    bool negative = false;
    if (p < s.size() && (s[p] == QLatin1Char('-') || s[p] == QLatin1Char('+')))
        negative = s[p++] == QLatin1Char('-');
    int base = 10;
    if (p < s.size() && s[p] == QLatin1Char('$')) {
        base = 16;
        ++p;
    } else if (p + 1 < s.size() && s[p] == QLatin1Char('0') &&
               (s[p + 1] == QLatin1Char('x') || s[p + 1] == QLatin1Char('X'))) {
        base = 16;
        p += 2;
    }
    // Turns down an empty text, a lone sign and a bare prefix such as "0x".
    if (p >= s.size())
        return false;
    // Hexadecimal takes the full 32 bits, so "$FFFFFFFF" is -1.
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    qint64 value = 0;
    for (; p < s.size(); ++p) {
        const int digit = DigitValue(s[p]);
        if (digit < 0 || digit >= base)
            return false;
        value = value * base + digit;
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and the 64-bit sum cannot overflow, however long the text is.
        if (value > limit)
            return false;
    }
    const auto bits = static_cast<quint32>(value);
    // Negating as unsigned keeps the lowest int in range: "-2147483648" gives the bits 0x80000000,
    // and 0u - bits is 0x80000000 again, where negating an int of that value would overflow.
    result = negative ? static_cast<int>(0u - bits) : static_cast<int>(bits);
    return true;
}

} // namespace

TMemIniFile::TMemIniFile(const QString &fileName, TTextEncoding encoding)
    : m_FileName(fileName), m_Encoding(encoding), m_ReadEncoding(encoding) {
    Load();
}

void TMemIniFile::Load() {
    Clear();
    m_Loaded = false;
    // A missing file is no error: the object is left empty, m_Loaded stays false, and the encoding
    // and line break keep the values they had.
    if (m_FileName.isEmpty() || !QFileInfo::exists(m_FileName))
        return;
    QString text;
    TTextEncoding found = m_ReadEncoding;
    if (!ReadTextFile(m_FileName, text, m_ReadEncoding, &found))
        throw std::runtime_error("Cannot open file \"" + m_FileName.toStdString() + "\"");
    Parse(text);
    // m_ReadEncoding stays as the constructor was given it, so that a reload after Rename does not
    // take the previous file's encoding as its fallback.
    m_Encoding = found;
    m_Loaded = true;
    // Only the first line break is looked at: for "a\r\n" end is 2 and the character before it is
    // '\r'. A text without one leaves m_LineBreak alone.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    if (end >= 0)
        m_LineBreak =
            end > 0 && text.at(end - 1) == QLatin1Char('\r') ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

// Adds to what is already held, so both callers, Load and SetStrings, clear first.
void TMemIniFile::Parse(const QString &text) {
    TStringList lines;
    lines.SetText(text);
    Section *current = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines.Strings(i);
        const QString t = TrimBlanks(line);
        if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // A section that appears again carries on the first one.
            const QString name = TrimBlanks(t.mid(1, t.size() - 2));
            current = FindSection(name);
            if (!current)
                current = AddSection(name);
            continue;
        }
        if (current)
            current->Lines.Add(line);
        else
            m_Leading.Add(line);
    }
}

// Compares the name as given, so callers trim it first; stored names were trimmed before they
// reached AddSection.
TMemIniFile::Section *TMemIniFile::FindSection(const QString &name) {
    for (auto &section : m_Sections)
        if (SameName(section->Name, name))
            return section.get();
    return nullptr;
}

const TMemIniFile::Section *TMemIniFile::FindSection(const QString &name) const {
    for (const auto &section : m_Sections)
        if (SameName(section->Name, name))
            return section.get();
    return nullptr;
}

bool IniKeyReadsBack(const QString &key) {
    if (key.isEmpty() || TrimBlanks(key) != key || key.startsWith(QLatin1Char(';')) ||
        key.startsWith(QLatin1Char('[')))
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        if (c == QLatin1Char('=') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
        if (c.isHighSurrogate() && i + 1 < key.size() && key[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

// Each Section has its own allocation, so the returned pointer stays good when m_Sections grows.
// An existing name is not looked for here; callers try FindSection first.
TMemIniFile::Section *TMemIniFile::AddSection(const QString &name) {
    auto section = std::make_unique<Section>();
    section->Name = name;
    m_Sections.push_back(std::move(section));
    return m_Sections.back().get();
}

QString TMemIniFile::ReadString(const QString &section, const QString &key, const QString &def) const {
    const Section *s = FindSection(TrimBlanks(section));
    if (!s)
        return def;
    const int index = FindKey(s->Lines, key);
    if (index < 0)
        return def;
    QString value;
    SplitKeyLine(s->Lines.Strings(index), nullptr, &value);
    return value;
}

void TMemIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
    const QString sectionName = TrimBlanks(OneLine(section));
    Section *s = FindSection(sectionName);
    if (!s)
        s = AddSection(sectionName);
    const QString line = OneLine(key) + QLatin1Char('=') + OneLine(value);
    const int index = FindKey(s->Lines, OneLine(key));
    if (index >= 0) {
        // The whole line is replaced: the key takes the caller's spelling and blanks around "="
        // are not carried over, but the position stays.
        s->Lines.SetStrings(index, line);
        return;
    }
    s->Lines.Insert(EntryPosition(*s), line);
}

// For the lines "a=1", "", "; next" the first loop stops at 1, right after "a=1". For "; note", ""
// it reaches 0, so the second loop starts again from the end and stops at 1, just below the note.
int TMemIniFile::EntryPosition(const Section &s) {
    // After the section's last entry: blank lines and comments that close the section usually
    // belong to the next one. A section without entries keeps its comments above the new key.
    int pos = s.Lines.Count();
    while (pos > 0 && IsCommentOrBlank(s.Lines.Strings(pos - 1)))
        --pos;
    if (pos == 0) {
        pos = s.Lines.Count();
        while (pos > 0 && IsBlankLine(s.Lines.Strings(pos - 1)))
            --pos;
    }
    return pos;
}

void TMemIniFile::WriteLine(const QString &section, const QString &line) {
    const QString text = OneLine(line);
    const QString t = TrimBlanks(text);
    if (IsCommentOrBlank(text) || (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))))
        return;
    const QString sectionName = TrimBlanks(OneLine(section));
    Section *s = FindSection(sectionName);
    if (!s)
        s = AddSection(sectionName);
    s->Lines.Insert(EntryPosition(*s), text);
}

int TMemIniFile::ReadInteger(const QString &section, const QString &key, int def) const {
    int value = 0;
    // The empty default does not parse, so a missing key, an empty value and a non-number all end
    // in def.
    return ParseInteger(ReadString(section, key, QString()), value) ? value : def;
}

void TMemIniFile::WriteInteger(const QString &section, const QString &key, int value) {
    WriteString(section, key, QString::number(value));
}

bool TMemIniFile::ReadBool(const QString &section, const QString &key, bool def) const {
    int value = 0;
    return ParseInteger(ReadString(section, key, QString()), value) ? value != 0 : def;
}

void TMemIniFile::WriteBool(const QString &section, const QString &key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TMemIniFile::ReadFloat(const QString &section, const QString &key, double def) const {
    bool ok = false;
    // QString::toDouble reads the C locale's '.' and no group separators.
    const double value = TrimBlanks(ReadString(section, key, QString())).toDouble(&ok);
    return ok ? value : def;
}

void TMemIniFile::WriteFloat(const QString &section, const QString &key, double value) {
    WriteString(section, key, QString::number(value, 'g', 15));
}

// A section holding only comments counts as absent here, though ReadSections still lists it.
bool TMemIniFile::SectionExists(const QString &section) const {
    const Section *s = FindSection(TrimBlanks(section));
    if (!s)
        return false;
    for (int i = 0; i < s->Lines.Count(); ++i)
        if (SplitKeyLine(s->Lines.Strings(i), nullptr, nullptr))
            return true;
    return false;
}

bool TMemIniFile::ValueExists(const QString &section, const QString &key) const {
    const Section *s = FindSection(TrimBlanks(section));
    return s && FindKey(s->Lines, key) >= 0;
}

void TMemIniFile::ReadSection(const QString &section, TStringList &keys) const {
    keys.Clear();
    const Section *s = FindSection(TrimBlanks(section));
    if (!s)
        return;
    QString name;
    for (int i = 0; i < s->Lines.Count(); ++i)
        if (SplitKeyLine(s->Lines.Strings(i), &name, nullptr))
            keys.Add(name);
}

void TMemIniFile::ReadSections(TStringList &sections) const {
    sections.Clear();
    for (const auto &s : m_Sections)
        sections.Add(s->Name);
}

// Key lines come out without the blanks around name and value, " a = 1 " as "a=1"; other reported
// lines are trimmed at their ends.
void TMemIniFile::ReadSectionValues(const QString &section, TStringList &lines) const {
    lines.Clear();
    const Section *s = FindSection(TrimBlanks(section));
    if (!s)
        return;
    QString name;
    QString value;
    for (int i = 0; i < s->Lines.Count(); ++i) {
        const QString line = s->Lines.Strings(i);
        if (SplitKeyLine(line, &name, &value))
            lines.Add(name + QLatin1Char('=') + value);
        else if (!IsCommentOrBlank(line))
            lines.Add(TrimBlanks(line));
    }
}

void TMemIniFile::EraseSection(const QString &section) {
    const QString name = TrimBlanks(section);
    for (auto it = m_Sections.begin(); it != m_Sections.end(); ++it) {
        if (SameName((*it)->Name, name)) {
            // Erasing invalidates the iterator, so the loop must end here. One removal is enough,
            // since Parse merges repeated sections into one.
            m_Sections.erase(it);
            return;
        }
    }
}

void TMemIniFile::DeleteKey(const QString &section, const QString &key) {
    Section *s = FindSection(TrimBlanks(section));
    if (!s)
        return;
    const int index = FindKey(s->Lines, key);
    if (index >= 0)
        s->Lines.Delete(index);
}

void TMemIniFile::GetStrings(TStringList &lines) const {
    lines.Clear();
    lines.AddStrings(m_Leading);
    for (const auto &s : m_Sections) {
        lines.Add(QLatin1Char('[') + s->Name + QLatin1Char(']'));
        lines.AddStrings(s->Lines);
    }
}

// Changes memory only, for a TIniFile too; the file follows at the next UpdateFile.
void TMemIniFile::SetStrings(const TStringList &lines) {
    Clear();
    Parse(lines.Text());
}

void TMemIniFile::Clear() {
    m_Leading.Clear();
    m_Sections.clear();
}

bool TMemIniFile::UpdateFile() {
    TStringList lines;
    GetStrings(lines);
    QString text;
    // The last line gets a break as well, so a file that ended without one gains it.
    for (int i = 0; i < lines.Count(); ++i)
        text += lines.Strings(i) + m_LineBreak;
    return WriteTextFile(m_FileName, text, m_Encoding);
}

void TMemIniFile::Rename(const QString &fileName, bool reload) {
    m_FileName = fileName;
    if (reload)
        Load();
}

// The change is already in memory when this throws, and it is not rolled back.
void TIniFile::WriteThrough() {
    if (!UpdateFile())
        throw std::runtime_error("Unable to write to " + FileName().toStdString());
}

// The qualified call runs the base version; an unqualified one would call this method again.
// WriteInteger, WriteBool and WriteFloat reach this override through virtual dispatch, so they
// write the file at once too.
void TIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
    TMemIniFile::WriteString(section, key, value);
    WriteThrough();
}

void TIniFile::WriteLine(const QString &section, const QString &line) {
    TMemIniFile::WriteLine(section, line);
    WriteThrough();
}

void TIniFile::EraseSection(const QString &section) {
    TMemIniFile::EraseSection(section);
    WriteThrough();
}

void TIniFile::DeleteKey(const QString &section, const QString &key) {
    TMemIniFile::DeleteKey(section, key);
    WriteThrough();
}
