#pragma once
// A drag of the program names the widget it came from in its data, so that a target tells the source
// from what the drag carries, whichever way its events reach it. GUI thread only.
class QMimeData;
class QObject;

// The data's source becomes that object.
void SetDragSource(QMimeData *data, QObject *source);
// The object whose drag carries this data; null for another program's data or a source gone since.
QObject *DragSource(const QMimeData *data);
