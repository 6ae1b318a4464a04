#include "tests/support/TraceLogMark.h"

#include "engine/TraceLog.h"

#include <QFile>

#include <sys/stat.h>

TTraceLogMark::TTraceLogMark() : m_Path(TraceLogFilePath()) {
    struct stat st {};
    if (!m_Path.isEmpty() && ::stat(QFile::encodeName(m_Path).constData(), &st) == 0) {
        m_Inode = st.st_ino;
        m_Size = st.st_size;
    }
}

QString TTraceLogMark::Text() const {
    const QString path = TraceLogFilePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // Only the file of the mark is read from the mark on; one made anew is read whole.
    struct stat st {};
    if (path == m_Path && ::fstat(file.handle(), &st) == 0 && st.st_ino == m_Inode && st.st_size >= m_Size)
        file.seek(m_Size);
    return QString::fromUtf8(file.readAll());
}
