#include "engine/TraceLog.h"

#include "platform/Folders.h"
#include "platform/WaitObjects.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

struct TraceLogState {
    std::mutex Lock;
    int RefCount = 0;
    QString FileName;
    QString Folder;
    FILE *File = nullptr;
    // Only the first file of the process starts empty; a log taken again after every holder let go
    // continues the same file instead of losing what it held.
    bool FileStarted = false;
};

// Never destroyed, so that a thread tracing during process exit cannot find it gone.
TraceLogState &State() {
    static TraceLogState *state = new TraceLogState;
    return *state;
}

QString BuildFileName(const QDateTime &now) {
    const QLocale locale = QLocale::system();
    QString month = locale.monthName(now.date().month(), QLocale::ShortFormat);
    month.remove(QLatin1Char('/')).remove(QLatin1Char('\\'));
    int hour12 = now.time().hour() % 12;
    if (hour12 == 0)
        hour12 = 12;
    return QStringLiteral("Pultra_%1%2%3_%4_%5_%6%7.log")
        .arg(now.date().day(), 2, 10, QLatin1Char('0'))
        .arg(month)
        .arg(now.date().year(), 4, 10, QLatin1Char('0'))
        .arg(hour12, 2, 10, QLatin1Char('0'))
        .arg(now.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(now.time().second(), 2, 10, QLatin1Char('0'))
        .arg(now.time().hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString LineTimestamp() {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    // The long time format without its time-zone part, as the log has always shown it.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), timeFormat);
}

// The folder under Documents, made when it is missing; empty (the current folder) when it cannot be.
QString LogFolder() {
    const QString documents = DocumentsFolder();
    if (documents.isEmpty())
        return {};
    const QString folder = documents + QStringLiteral("/Ovarn/Korvo/Pultra/Logs/");
    return ForceDirectories(folder) ? folder : QString();
}

} // namespace

int PruneTraceLogs(const QString &folder, int keep, const QString &current) {
    QFileInfoList logs = QDir(folder).entryInfoList({QStringLiteral("Pultra_*.log")}, QDir::Files);
    logs.erase(std::remove_if(logs.begin(), logs.end(),
                              [&current](const QFileInfo &log) { return log.fileName() == current; }),
               logs.end());
    // The new log counts among those kept.
    const qsizetype others = std::max(0, keep - 1);
    if (logs.size() <= others)
        return 0;
    std::sort(logs.begin(), logs.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() != b.lastModified() ? a.lastModified() < b.lastModified()
                                                    : a.fileName() < b.fileName();
    });
    int removed = 0;
    for (qsizetype i = 0; i < logs.size() - others; ++i)
        removed += QFile::remove(logs[i].filePath()) ? 1 : 0;
    return removed;
}

QString TraceLogFileNameFor(const QDateTime &when) {
    return BuildFileName(when);
}

void OpenTraceLog() {
    TraceLogState &s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    if (s.RefCount == 0) {
        if (s.FileName.isEmpty()) {
            s.FileName = BuildFileName(QDateTime::currentDateTime());
            s.Folder = LogFolder();
        }
    }
    ++s.RefCount;
}

void CloseTraceLog() {
    TraceLogState &s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    if (s.RefCount == 0)
        return;
    if (--s.RefCount == 0 && s.File) {
        std::fclose(s.File);
        s.File = nullptr;
    }
}

namespace {

// The log holds what the operator did and whom they called: readable by its owner only.
std::FILE *OpenOwnerOnly(const char *path, bool append) {
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0600);
    if (fd < 0)
        return nullptr;
    // A file left by an earlier run may have been made with wider rights.
    ::fchmod(fd, 0600);
    std::FILE *file = ::fdopen(fd, append ? "a" : "w+");
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

void WriteTraceLine(const std::string &text) {
    try {
        TraceLogState &s = State();
        std::lock_guard<std::mutex> guard(s.Lock);
        if (s.RefCount == 0)
            return;
        const QByteArray stamp = LineTimestamp().toUtf8();
        // A line that cannot be written, or only into a file whose folder is gone, makes the log find
        // its folder again (made anew when missing) and try once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt > 0) {
                if (s.File)
                    std::fclose(s.File);
                s.File = nullptr;
                s.Folder = LogFolder();
            }
            if (!s.File) {
                const QByteArray path = QFile::encodeName(s.Folder + s.FileName);
                s.File = OpenOwnerOnly(path.constData(), s.FileStarted);
                if (!s.File)
                    continue;
                if (!s.FileStarted && !s.Folder.isEmpty())
                    PruneTraceLogs(s.Folder, kTraceLogsKept, s.FileName);
                s.FileStarted = true;
            }
            struct stat st {};
            if (::fstat(::fileno(s.File), &st) != 0 || st.st_nlink == 0)
                continue;
            if (std::fprintf(s.File, "%s (%llu) %s\n", stamp.constData(),
                             static_cast<unsigned long long>(CurrentThreadId()), text.c_str()) >= 0 &&
                std::fflush(s.File) == 0)
                return;
        }
        // Dropped; the next line tries again.
    } catch (...) {
        // Tracing must never disturb the caller.
    }
}

namespace {

std::string FormatTraceTextV(std::size_t capacity, const char *format, va_list args) {
    if (capacity == 0)
        return {};
    std::string buffer(capacity, '\0');
    const int n = std::vsnprintf(buffer.data(), capacity, format, args);
    if (n < 0)
        return {};
    buffer.resize(std::min<std::size_t>(static_cast<std::size_t>(n), capacity - 1));
    return buffer;
}

} // namespace

std::string FormatTraceText(std::size_t capacity, const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatTraceTextV(capacity, format, args);
    va_end(args);
    return text;
}

void TTraced::TraceV(const char *format, va_list args) const {
    try {
        WriteTrace(FormatTraceTextV(m_Capacity, format, args));
    } catch (...) {
        // Tracing must never disturb the caller.
    }
}

void TTraced::WriteTrace(const std::string &text) const {
    WriteTraceLine(text);
}

void TTraced::Trace(const char *format, ...) const {
    if (!TraceOn())
        return;
    va_list args;
    va_start(args, format);
    TraceV(format, args);
    va_end(args);
}

void TTraced::TraceForce(const char *format, ...) const {
    va_list args;
    va_start(args, format);
    TraceV(format, args);
    va_end(args);
}

const TTraced &SilentTracer() {
    static const std::atomic<bool> off{false};
    static const TTraced silent(&off);
    return silent;
}

QString TraceLogFilePath() {
    TraceLogState &s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    return s.FileName.isEmpty() ? QString() : s.Folder + s.FileName;
}

int TraceLogReferenceCount() {
    TraceLogState &s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    return s.RefCount;
}
