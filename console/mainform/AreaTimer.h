#pragma once
// A timer an area of the main window owns: off until the area starts it, and gone with the area, so
// it never fires into an area that has ended. Its object name is the one tests and traces know it by.
#include <QString>
#include <QTimer>

class TAreaTimer : public QTimer {
public:
    TAreaTimer(const char *name, int intervalMs) {
        setObjectName(QString::fromLatin1(name));
        setInterval(intervalMs);
    }
};
