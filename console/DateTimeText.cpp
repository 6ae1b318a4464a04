/*
 * Formats date and time separately and joins them with a blank.
 */
#include "console/DateTimeText.h"

#include <QLocale>

QString DateTimeText(const QDateTime &when) {
    const QLocale locale = QLocale::system();
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0))
        return text;
    // The long time format without its time-zone part.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // "h:mm:ss AP t" becomes "h:mm:ss AP "; the trim below drops the blank left at the end.
    timeFormat.remove(QLatin1Char('t'));
    return text + QLatin1Char(' ') + locale.toString(when.time(), timeFormat.trimmed());
}
