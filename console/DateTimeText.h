#pragma once
// A moment as the operator reads it in the login history and the chat.
#include <QDateTime>
#include <QString>

// The date and time in the locale's short date and long time, the time left out at midnight.
QString DateTimeText(const QDateTime &when);
