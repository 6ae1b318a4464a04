/*
 * Reads contacts from one vCard file or a folder of them, within the limits of TVCardLimits. Read
 * collects the files and hands the bytes of each to ParseCards, which joins the physical lines
 * with UnfoldedLines, splits each line with ParseProperty and fills the open card through
 * ApplyProperty. Bytes stay raw until ApplyProperty decodes them, in the order quoted-printable,
 * charset, escapes. Malformed lines are skipped, while an exceeded file or card limit ends the
 * whole read with false.
 */
#include "platform/VCardContacts.h"

#include "platform/IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

// One joined line, taken apart but not decoded: how Value is to be read depends on Encoding and
// Charset, which may stand in any order among the parameters.
struct TProperty {
    QByteArray Name;         // upper case, group prefix dropped
    QList<QByteArray> Types; // lower case
    QByteArray Encoding;     // upper case
    QByteArray Charset;
    QByteArray Value; // raw, still escaped
};

constexpr char QuotedPrintable[] = "QUOTED-PRINTABLE";
// Without the closing zero byte: 16.
constexpr qsizetype QuotedPrintableSize = sizeof QuotedPrintable - 1;

// Whether a joined line's name and parameters (the text before its first colon) name the
// quoted-printable encoding, kept up to date as the line grows: each byte is looked at a bounded
// number of times, so a long run of soft breaks costs what its bytes do.
class TQuotedPrintableHead {
public:
    // The counter receives the number of bytes examined and may be null.
    explicit TQuotedPrintableHead(qint64 *scanned) : m_Scanned(scanned) {}
    void Reset() {
        m_Found = false;
        m_ColonSeen = false;
        m_Searched = 0;
    }
    // Returns the remembered answer once the name is found or the colon has been seen. Until then
    // it searches only the new bytes plus a short overlap, so Reset is needed before each new
    // line.
    bool Check(const QByteArray &line) {
        if (m_Found || m_ColonSeen)
            return m_Found;
        // The line only grows while its head is open; a chopped "=" leaves it shorter.
        const qsizetype from = std::min(m_Searched, line.size());
        qsizetype end = line.indexOf(':', from);
        m_ColonSeen = end >= 0;
        if (end < 0)
            end = line.size();
        // The name may straddle what was looked at before.
        const qsizetype start = std::max<qsizetype>(0, from - (QuotedPrintableSize - 1));
        for (qsizetype i = start; i + QuotedPrintableSize <= end && !m_Found; ++i)
            m_Found = qstrnicmp(line.constData() + i, QuotedPrintable, QuotedPrintableSize) == 0;
        if (m_Scanned)
            *m_Scanned += end - start;
        m_Searched = end;
        return m_Found;
    }

private:
    qint64 *m_Scanned;
    bool m_Found = false;
    bool m_ColonSeen = false;
    qsizetype m_Searched = 0;
};

} // namespace

// Physical lines joined: a line that begins with a blank or a tab continues the one before, and a
// quoted-printable line that ends with "=" continues with the next. Lines over the limit come back
// empty, so that they are skipped.
QList<QByteArray> TVCardContacts::UnfoldedLines(const QByteArray &bytes, int maxChars, qint64 *scanned) {
    QList<QByteArray> raw = bytes.split('\n');
    QList<QByteArray> lines;
    TQuotedPrintableHead head(scanned);
    bool tooLong = false;
    bool softBreak = false;
    // Needs at least one entry in lines. When the limit would be passed, the entry is emptied and
    // further parts are dropped until a new line resets tooLong; with a limit of 10, 8 bytes held
    // and 3 more coming do this.
    const auto append = [&](const QByteArray &part) {
        if (tooLong)
            return;
        if (lines.last().size() + part.size() > maxChars) {
            tooLong = true;
            lines.last().clear();
            return;
        }
        lines.last().append(part);
    };
    for (QByteArray line : raw) {
        if (line.endsWith('\r'))
            line.chop(1);
        // A first line that starts with a blank has nothing to continue and becomes a line of its
        // own.
        const bool continues =
            !lines.isEmpty() && (softBreak || line.startsWith(' ') || line.startsWith('\t'));
        if (continues) {
            // Folding adds one blank, which is removed: "TEL:12" and " 34" give "TEL:1234". After
            // a soft break a leading blank belongs to the text and stays.
            append(softBreak ? line : line.mid(1));
        } else {
            lines.append(QByteArray());
            head.Reset();
            tooLong = false;
            append(line);
        }
        // The cheap test for "=" comes before the search of the head. The head must name
        // quoted-printable because base64 data may also end with "=", which has to be kept.
        softBreak = !tooLong && lines.last().endsWith('=') && head.Check(lines.last());
        if (softBreak)
            lines.last().chop(1);
    }
    return lines;
}

namespace {

QByteArray Unquoted(QByteArray text) {
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one.
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        return text.mid(1, text.size() - 2);
    return text;
}

// Splits "item1.TEL;TYPE=work,fax:123" into the name TEL, the types work and fax and the value
// 123. A line without a colon, or with nothing before it, gives nullopt.
std::optional<TProperty> ParseProperty(const QByteArray &line) {
    // The name and parameters end at the first colon outside double quotes.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return std::nullopt;
    TProperty property;
    property.Value = line.mid(colon + 1);
    const QList<QByteArray> parts = line.left(colon).split(';');
    QByteArray name = parts.first().trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1);
    property.Name = name;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0) {
            // vCard 2.1 names types and the encoding bare.
            const QByteArray bare = parameter.toUpper();
            // Other bare words are kept as types, so "TEL;WORK;FAX:" gives work and fax.
            if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT")
                property.Encoding = bare;
            else
                property.Types.append(parameter.toLower());
            continue;
        }
        const QByteArray key = parameter.left(equals).trimmed().toUpper();
        const QByteArray value = Unquoted(parameter.mid(equals + 1).trimmed());
        if (key == "TYPE") {
            // Types add up over repeated parameters: "TYPE=work;TYPE=fax" means the same as
            // "TYPE=work,fax".
            for (const QByteArray &type : value.split(','))
                property.Types.append(Unquoted(type.trimmed()).toLower());
        } else if (key == "ENCODING") {
            property.Encoding = value.toUpper();
        } else if (key == "CHARSET") {
            property.Charset = value;
        }
    }
    return property;
}

// Returns bytes, not text, because one character may take several escapes: "=C3=A9" becomes the
// two bytes C3 A9, which are a single letter in UTF-8. An "=" without two hex digits after it is
// copied as it stands.
QByteArray DecodeQuotedPrintable(const QByteArray &text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size()) {
            bool ok = false;
            const int byte = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(byte));
                i += 2;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

// Undoes the transfer encoding first and the charset second. A missing charset, or a name Qt has
// no encoding for, is read as UTF-8. Backslash escapes remain, since a structured value must be
// split before they are resolved.
QString DecodeValue(const TProperty &property) {
    QByteArray bytes = property.Value;
    if (property.Encoding == "QUOTED-PRINTABLE" || property.Encoding == "Q")
        bytes = DecodeQuotedPrintable(bytes);
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::Utf8;
    if (!property.Charset.isEmpty())
        encoding = QStringConverter::encodingForName(property.Charset.constData());
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

// Splits at unescaped separators and resolves the escapes \n, \, \; and \\.
QStringList Components(const QString &value, QChar separator) {
    QStringList parts{QString()};
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            parts.last().append(next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar(u'\n') : next);
        } else if (!separator.isNull() && c == separator) {
            parts.append(QString());
        } else {
            parts.last().append(c);
        }
    }
    return parts;
}

QString Unescaped(const QString &value) {
    return Components(value, QChar()).first();
}

// "tel:+1-555-0100;ext=12" gives "+1-555-0100". Without the prefix a semicolon is left in the
// number.
QString TelephoneNumber(const QString &value) {
    QString number = Unescaped(value).trimmed();
    if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) {
        number = number.mid(4);
        // URI parameters (";ext=", ";phone-context=") are not part of the number.
        if (const qsizetype semicolon = number.indexOf(QLatin1Char(';')); semicolon >= 0)
            number = number.left(semicolon);
    }
    return number;
}

// The first value that is not empty wins, so later numbers of the same kind are ignored.
void SetOnce(QString &field, const QString &value, int maxChars) {
    if (field.isEmpty() && !value.isEmpty())
        field = value.left(maxChars);
}

struct TCard {
    TVCardContact Contact;
    // Built from the N property; used at the end of the card when FN gave no name.
    QString Name;
    bool Group = false;
};

// Stores one property in the card; names not handled here are ignored.
void ApplyProperty(TCard &card, const TProperty &property, int maxChars) {
    const QByteArray &name = property.Name;
    const auto has = [&](const char *type) { return property.Types.contains(QByteArray(type)); };
    if (name == "FN") {
        SetOnce(card.Contact.FullName, Unescaped(DecodeValue(property)).trimmed(), maxChars);
    } else if (name == "N") {
        const QStringList parts = Components(DecodeValue(property), QLatin1Char(';'));
        // value() gives an empty string for a missing part. "Doe;Ann" becomes "Ann Doe", and the
        // trim removes the stray blank when only one of the two is there.
        const QString family = parts.value(0).trimmed();
        const QString given = parts.value(1).trimmed();
        if (card.Name.isEmpty())
            card.Name = (given + QLatin1Char(' ') + family).trimmed().left(maxChars);
    } else if (name == "KIND") {
        card.Group =
            DecodeValue(property).trimmed().compare(QLatin1String("group"), Qt::CaseInsensitive) == 0;
    } else if (name == "EMAIL") {
        SetOnce(card.Contact.Email1Address, Unescaped(DecodeValue(property)).trimmed(), maxChars);
    } else if (name == "TEL") {
        const QString number = TelephoneNumber(DecodeValue(property));
        TVCardContact &c = card.Contact;
        // The order of the tests matters: fax comes before cell, and cell before the place, so
        // work with fax is a business fax and work with cell is a mobile number. A pager number is
        // dropped, even when it is also marked work.
        if (has("fax"))
            SetOnce(has("work")   ? c.BusinessFaxNumber
                    : has("home") ? c.HomeFaxNumber
                                  : c.OtherFaxNumber,
                    number, maxChars);
        else if (has("cell"))
            SetOnce(c.MobileTelephoneNumber, number, maxChars);
        else if (!has("pager"))
            SetOnce(has("work")   ? c.BusinessTelephoneNumber
                    : has("home") ? c.HomeTelephoneNumber
                                  : c.OtherTelephoneNumber,
                    number, maxChars);
    }
}

} // namespace

TVCardContacts::TVCardContacts(QString path, TVCardLimits limits)
    : m_Path(std::move(path)), m_Limits(limits) {}

// A path that is missing or blank in the services file gives the default. Whether the path exists
// is not looked at here.
QString TVCardContacts::ConfiguredPath(const QString &servicesFile, const QString &defaultPath) {
    try {
        const TMemIniFile ini(servicesFile);
        const QString path = ini.ReadString(QStringLiteral("Contacts"), QStringLiteral("Path"), QString());
        if (!path.trimmed().isEmpty())
            return path.trimmed();
    } catch (const std::exception &) {
        // An unreadable services file leaves the default.
    }
    return defaultPath;
}

bool TVCardContacts::Exists() const {
    return !m_Path.isEmpty() && QFileInfo::exists(m_Path);
}

// Appends to contacts without clearing it. The caller owns cards and carries it from file to file,
// so MaxCards limits the whole read and not each file.
bool TVCardContacts::ParseCards(const QByteArray &bytes, std::vector<TVCardContact> &contacts,
                                const TVCardLimits &limits, int &cards) {
    // Empty outside BEGIN and END, where properties are ignored. A card still open when the bytes
    // run out is not delivered.
    std::optional<TCard> card;
    for (const QByteArray &line : UnfoldedLines(bytes, limits.MaxLineChars, nullptr)) {
        if (line.isEmpty())
            continue;
        const std::optional<TProperty> property = ParseProperty(line);
        if (!property)
            continue;
        const QByteArray value = property->Value.trimmed().toUpper();
        if (property->Name == "BEGIN" && value == "VCARD") {
            // An unfinished card before this one is dropped.
            card.emplace();
            continue;
        }
        if (!card)
            continue;
        if (property->Name == "END" && value == "VCARD") {
            // With MaxCards 2, the third END returns false, and the two cards before it stay in
            // contacts.
            if (cards >= limits.MaxCards)
                return false;
            ++cards;
            // A group card counts toward the limit but yields no contact. This is decided only at
            // END because KIND may come anywhere in the card.
            if (!card->Group) {
                if (card->Contact.FullName.isEmpty())
                    card->Contact.FullName = card->Name;
                contacts.push_back(std::move(card->Contact));
            }
            card.reset();
            continue;
        }
        ApplyProperty(*card, *property, limits.MaxTextChars);
    }
    return true;
}

// On false, contacts may already hold cards from earlier files or from the start of the failing
// one. An existing folder without matching files gives true and adds nothing.
bool TVCardContacts::Read(std::vector<TVCardContact> &contacts) const {
    const QFileInfo info(m_Path);
    if (m_Path.isEmpty() || !info.exists())
        return false;
    QStringList files;
    if (info.isDir()) {
        QDir folder(m_Path);
        folder.setNameFilters({QStringLiteral("*.vcf")});
        folder.setFilter(QDir::Files | QDir::Readable);
        // Sorted by name so that the order of the contacts does not depend on the order the file
        // system lists them in.
        folder.setSorting(QDir::Name);
        for (const QFileInfo &file : folder.entryInfoList())
            files.append(file.absoluteFilePath());
    } else {
        files.append(info.absoluteFilePath());
    }
    int cards = 0;
    int read = 0;
    for (const QString &path : std::as_const(files)) {
        // Files beyond the limit are not quietly left out: with MaxFiles 2, a third file makes the
        // read fail.
        if (read >= m_Limits.MaxFiles)
            return false;
        ++read;
        QFile file(path);
        // Turns an oversized file away before any of it is loaded.
        if (QFileInfo(path).size() > m_Limits.MaxFileBytes)
            return false;
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // Read one byte more than allowed, in case the file grew since its size was taken.
        const QByteArray bytes = file.read(m_Limits.MaxFileBytes + 1);
        if (bytes.size() > m_Limits.MaxFileBytes)
            return false;
        if (!ParseCards(bytes, contacts, m_Limits, cards))
            return false;
    }
    return true;
}
