#include "console/widgets/DragSource.h"

#include <QCoreApplication>
#include <QHash>
#include <QMimeData>
#include <QPointer>
#include <QVariant>

namespace {

const QString SourceMimeType = QStringLiteral("application/x-pultra-drag-source");
const char *const KeyProperty = "pultraDragSourceKey";

// Each source gets a key once; the key goes into the data, never the address.
QHash<quint64, QPointer<QObject>> &Sources() {
    static QHash<quint64, QPointer<QObject>> sources;
    return sources;
}

// The process id in front, so that another copy's drag names nothing here.
QByteArray KeyText(quint64 key) {
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(key);
}

} // namespace

void SetDragSource(QMimeData *data, QObject *source) {
    if (!data || !source)
        return;
    static quint64 next = 0;
    quint64 key = source->property(KeyProperty).toULongLong();
    if (key == 0 || Sources().value(key) != source) {
        key = ++next;
        source->setProperty(KeyProperty, key);
        Sources().insert(key, source);
    }
    data->setData(SourceMimeType, KeyText(key));
}

QObject *DragSource(const QMimeData *data) {
    if (!data || !data->hasFormat(SourceMimeType))
        return nullptr;
    const QByteArray text = data->data(SourceMimeType);
    const qsizetype colon = text.indexOf(':');
    if (colon < 0 || text.left(colon) != QByteArray::number(QCoreApplication::applicationPid()))
        return nullptr;
    bool ok = false;
    const quint64 key = text.mid(colon + 1).toULongLong(&ok);
    return ok ? Sources().value(key).data() : nullptr;
}
