#include "console/Utilities.h"

#include "console/Localeutil.h"
#include "engine/CommaFieldReader.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <string>

// The program's version is set once in CMake; a missing part reads 0.
#ifndef PULTRA_VERSION_MAJOR
#define PULTRA_VERSION_MAJOR 0
#endif
#ifndef PULTRA_VERSION_MINOR
#define PULTRA_VERSION_MINOR 0
#endif
#ifndef PULTRA_VERSION_PATCH
#define PULTRA_VERSION_PATCH 0
#endif
#ifndef PULTRA_VERSION_BUILD
#define PULTRA_VERSION_BUILD 0
#endif

namespace {

// "+ 0" turns a part that CMake left empty into 0.
constexpr unsigned VersionMajor = PULTRA_VERSION_MAJOR + 0;
constexpr unsigned VersionMinor = PULTRA_VERSION_MINOR + 0;
constexpr unsigned VersionThird = PULTRA_VERSION_PATCH + 0;
constexpr unsigned VersionFourth = PULTRA_VERSION_BUILD + 0;

// Set and read from any thread: the helpers trace from worker threads too.
std::atomic<const TTraced *> g_HelperTracer{nullptr};

} // namespace

QString ChangeFileExt(const QString &fileName, const QString &extension) {
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return fileName.left(dot) + extension;
    return fileName + extension;
}

// The numbers as the version has them, the package manager and --version among them: the third
// part split into digits would read as another version.
QString FormatDisplayVersion(unsigned major, unsigned minor, unsigned third, unsigned fourth) {
    return QStringLiteral("%1.%2.%3 %4 %5")
        .arg(major)
        .arg(minor)
        .arg(third)
        .arg(TranslateMessage(QStringLiteral("Build")))
        .arg(fourth);
}

QString FormatDottedVersion(unsigned major, unsigned minor, unsigned third, unsigned fourth) {
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(third).arg(fourth);
}

QString GetDisplayVersion() {
    return FormatDisplayVersion(VersionMajor, VersionMinor, VersionThird, VersionFourth);
}

QString GetDottedVersion() {
    return FormatDottedVersion(VersionMajor, VersionMinor, VersionThird, VersionFourth);
}

void SetHelperTracer(const TTraced *tracer) {
    g_HelperTracer = tracer;
}

const TTraced &HelperTracer() {
    const TTraced *tracer = g_HelperTracer;
    return tracer ? *tracer : SilentTracer();
}

namespace {

const QString PackagePrefix = QStringLiteral("OvarnHollexPultra_");

// A version part's leading digits; 0 when none.
std::uint32_t LeadingNumber(const QString &part) {
    return TCommaFieldReader::ToUnsigned(part, 10);
}

// Blanks, a sign and "0x" before the digits, as the C library reads an unsigned number.
std::uint32_t HexValue(const QString &field) {
    qsizetype i = 0;
    while (i < field.size() && field.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < field.size() && (field.at(i) == QLatin1Char('+') || field.at(i) == QLatin1Char('-')))
        negative = field.at(i++) == QLatin1Char('-');
    if (field.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
        i += 2;
    const std::uint32_t value = TCommaFieldReader::ToUnsigned(field.mid(i), 16);
    return negative && value != 0xFFFFFFFFu ? 0u - value : value;
}

} // namespace

QString ExtractOfferedVersion(const QString &reply) {
    const qsizetype p = reply.indexOf(PackagePrefix);
    if (p < 0)
        return {};
    const qsizetype from = p + PackagePrefix.size();
    // Only a ".exe" after the prefix ends the version: another package's name may come first.
    const qsizetype q = reply.indexOf(QStringLiteral(".exe"), from);
    if (q < 0)
        return {};
    return reply.mid(from, q - from);
}

bool IsAcceptableOfferedVersion(const QString &version) {
    // Anchored on the whole text: "$" alone would let a trailing line feed through.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+")));
    return version.size() <= 32 && form.match(version).hasMatch();
}

int CompareVersions(const QString &offered, const QString &own) {
    if (offered.isEmpty() || own.isEmpty())
        return 2;
    if (offered == own)
        return 0;
    const QStringList a = offered.split(QLatin1Char('.'));
    const QStringList b = own.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t newer = i < a.size() ? LeadingNumber(a[i]) : 0u;
        const std::uint32_t mine = i < b.size() ? LeadingNumber(b[i]) : 0u;
        if (mine < newer)
            return 1;
        if (mine > newer)
            return -1;
    }
    return 2;
}

QString FormatVersionForDisplay(const QString &version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    if (version.isEmpty() || parts.size() != 4)
        return QStringLiteral("0.0.0 Build 0");
    return QStringLiteral("%1.%2.%3 Build %4")
        .arg(LeadingNumber(parts[0]))
        .arg(LeadingNumber(parts[1]))
        .arg(LeadingNumber(parts[2]))
        .arg(LeadingNumber(parts[3]));
}

std::string Base64Encode(const char *bytes, std::size_t count) {
    return QByteArray::fromRawData(bytes, static_cast<qsizetype>(count)).toBase64().toStdString();
}

void ReadCsvHexField(const char16_t *&cursor, std::uint32_t &result) {
    // The rest of an over-long field is read past and dropped.
    constexpr int FieldSize = 129;
    TCommaFieldReader reader(
        QString::fromRawData(reinterpret_cast<const QChar *>(cursor),
                             static_cast<qsizetype>(std::char_traits<char16_t>::length(cursor))));
    result = HexValue(reader.ReadText(FieldSize));
    cursor += reader.Position();
}
