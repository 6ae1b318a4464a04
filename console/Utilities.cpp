#include "console/Utilities.h"

#include "console/Localeutil.h"
#include "engine/TraceLog.h"

#include <cstdarg>
#include <cstdio>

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

TTraceSink &TraceSink() {
    static TTraceSink sink;
    return sink;
}

} // namespace

QString ChangeFileExt(const QString &fileName, const QString &extension) {
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return fileName.left(dot) + extension;
    return fileName + extension;
}

QString FormatDisplayVersion(unsigned major, unsigned minor, unsigned third, unsigned fourth) {
    return QStringLiteral("%1.%2.%3.%4.%5 %6 %7")
        .arg(major)
        .arg(minor)
        .arg(third / 1000)
        .arg((third % 1000) / 100)
        .arg(third % 100)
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

void SetHelperTraceSink(TTraceSink sink) {
    TraceSink() = std::move(sink);
}

void HelperTrace(const char *format, ...) {
    const TTraceSink sink = TraceSink();
    if (!sink)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // No line limit here: the buffer is the whole text's size.
    const std::string text =
        needed > 0 ? FormatTraceTextV(static_cast<std::size_t>(needed) + 1, format, args) : std::string();
    va_end(args);
    sink(text);
}
