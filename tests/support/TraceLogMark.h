#pragma once
// A place in the process's one trace log: the lines written after it. Earlier tests of the same
// process may have written into the same file, so a test reads only what came after its mark.
#include <QString>

#include <sys/types.h>

class TTraceLogMark {
public:
    // Marks the end of what the log holds now.
    TTraceLogMark();
    // The trace written since the mark; the whole file once the log writes into another one.
    QString Text() const;

private:
    QString m_Path;
    ino_t m_Inode = 0;
    off_t m_Size = 0;
};
