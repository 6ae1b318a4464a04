/*
 * Turns a text file of comma-separated lines into directory entries and back. Load either reads at
 * once through LoadFromFile or hands the work to m_Load, whose worker fills a separate list that
 * is then swapped into m_Entries. Both ways go through ReadEntries, so they accept the same lines.
 * The line functions serve reader and writer alike. Clear cancels a running load and drops its
 * result, while SaveToFile finishes it first and writes what it brought.
 */
#include "console/people/LocalDirectory.h"

#include "platform/StringList.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Blanks and control characters off both ends.
QString TrimmedField(const QString &text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() <= u' ')
        ++start;
    // Stops at start, so a text of blanks alone gives an empty result and not a negative length.
    while (end > start && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(start, end - start);
}

// The byte-order mark is optional: with FF FE the text starts at byte 2, without it at byte 0, and
// both are read as little-endian.
QString DecodeUtf16LE(const QByteArray &bytes) {
    qsizetype start = 0;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        start = 2;
    return Utf16LEToText(reinterpret_cast<const std::uint8_t *>(bytes.constData()) + start,
                         static_cast<std::size_t>(bytes.size() - start));
}

} // namespace

bool ParseLocalDirectoryLine(const QString &line, QString &name, QString &number, QString &mediaFile,
                             QString &scriptFile) {
    // Cleared first, so that fields a short line lacks come back empty and not with the caller's
    // old text.
    name.clear();
    number.clear();
    mediaFile.clear();
    scriptFile.clear();
    TStringList fields;
    fields.SetCommaText(line);
    QString *outputs[] = {&name, &number, &mediaFile, &scriptFile};
    // Fields past the fourth are ignored. "Ann,201" fills name and number, leaves both file names
    // empty and is valid.
    for (int i = 0; i < 4 && i < fields.Count(); ++i)
        *outputs[i] = TrimmedField(fields[i]);
    return !name.isEmpty() && !number.isEmpty();
}

bool IsValidLocalDirectoryLine(const QString &line) {
    QString name, number, mediaFile, scriptFile;
    return ParseLocalDirectoryLine(line, name, number, mediaFile, scriptFile);
}

QString MakeLocalDirectoryLine(const QString &name, const QString &number, const QString &mediaFile,
                               const QString &scriptFile) {
    TStringList fields;
    for (const QString *field : {&name, &number, &mediaFile, &scriptFile})
        fields.Add(*field);
    return fields.CommaText();
}

TLocalDirectory::TLocalDirectory(const QString &fileName, bool enabled, int sortMode)
    : TEntriesDirectory(enabled, sortMode), m_FileName(fileName) {}

TLocalDirectory::~TLocalDirectory() {
    m_Load.Cancel();
    TLocalDirectory::Clear();
}

bool TLocalDirectory::Load() {
    if (!m_InBackground) {
        if (!LoadFromFile())
            return false;
        Sort();
        return true;
    }
    if (m_FileName.isEmpty() || !QFile::exists(m_FileName)) {
        m_Load.Cancel();
        return false;
    }
    // The worker gets copies and no access to this object, so the members stay free for the GUI
    // thread while it reads.
    const QString fileName = m_FileName;
    const int sortMode = SortMode();
    m_Load.Start(
        [fileName, sortMode](TDirectoryEntries &entries) {
            const bool ok = ReadEntries(fileName, entries);
            SortEntries(entries, sortMode);
            return ok;
        },
        [this, sortMode](bool, TDirectoryEntries &entries) {
            RemoveAllEntries(m_Entries);
            m_Entries.Swap(entries);
            // The worker sorted by the mode taken at the start. If the mode was changed during the
            // read, the list is sorted again here.
            if (SortMode() != sortMode)
                Sort();
            if (OnLoaded)
                OnLoaded();
        });
    return true;
}

bool TLocalDirectory::Clear() {
    // A load still running would bring back what is cleared.
    m_Load.Cancel();
    return TEntriesDirectory::Clear();
}

void TLocalDirectory::SetFileName(const QString &path) {
    // Clear comes before the new path, so that a load of the old file is cancelled and cannot
    // deliver its entries later.
    Clear();
    m_FileName = path;
    Load();
}

bool TLocalDirectory::LoadFromFile() {
    Clear();
    return ReadEntries(m_FileName, m_Entries);
}

bool TLocalDirectory::ReadEntries(const QString &fileName, TDirectoryEntries &entries) {
    QFile file(fileName);
    if (fileName.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Checked before the first line is parsed, so a read error leaves the list as it was passed
    // in.
    if (file.error() != QFileDevice::NoError)
        return false;
    TStringList lines;
    lines.SetText(DecodeUtf16LE(bytes));
    for (int i = 0; i < lines.Count(); ++i) {
        EntryAttributes_t a;
        if (!ParseLocalDirectoryLine(lines[i], a.Name, a.PhoneNumber, a.MediaFile, a.ScriptFile))
            continue;
        a.Type = LocalEntryType;
        a.FieldMask = 96;
        entries.Add(a);
    }
    return true;
}

bool TLocalDirectory::SaveToFile() const {
    m_Load.Finish();
    TStringList lines;
    // Set before the first Add, so that each line is sorted in and checked for duplicates:
    // "Ann,201,," and "ANN,201,," end up as one line.
    lines.SetCaseSensitive(false);
    lines.SetDuplicates(TDuplicates::dupIgnore);
    lines.SetSorted(true);
    for (const auto &entry : m_Entries) {
        const QString line = MakeLocalDirectoryLine(entry->GetDisplayName(), entry->PhoneNumber(),
                                                    entry->MediaFile(), entry->ScriptFile());
        // What the reader would skip is not written either.
        if (IsValidLocalDirectoryLine(line))
            lines.Add(line);
    }
    QByteArray bytes("\xFF\xFE", 2);
    const QString text = lines.Text();
    // Two bytes for the mark and two for each UTF-16 unit: a text of 10 units takes 22 bytes.
    bytes.reserve(2 + text.size() * 2);
    AppendUtf16LE(bytes, text);
    QSaveFile file(m_FileName);
    // Unbuffered, so that a short write shows here and the old file stays.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    // QSaveFile writes to a temporary file. Only commit puts it in place of the old one, so its
    // result is the result of the save.
    return file.commit();
}
