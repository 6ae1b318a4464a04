#pragma once
// The report-style list view of the call frames (held calls, wait list): rows sorted through the
// frame's compare, a drag of a row's call that starts after the pointer has moved the system's drag
// threshold, and drops handed to the frame with their source. GUI thread only.
#include <QIcon>
#include <QString>
#include <QTreeWidget>

#include "engine/Call.h"

#include <functional>

class QMimeData;

class TCallListView : public QTreeWidget {
public:
    // The data type a dragged call travels as: its identifier in UTF-8.
    static const QString CallMimeType;

    explicit TCallListView(QWidget *parent);

    // What a drag of the call out of this view carries: the call and this view as its source.
    QMimeData *DragData(const TCall *call);

    // After the view's own handling of a press, and of a release.
    std::function<void(Qt::MouseButton button, const QPoint &pos)> OnMouseDown;
    std::function<void(Qt::MouseButton button, const QPoint &pos)> OnMouseUp;
    // The call a starting drag carries; null: no drag.
    std::function<TCall *()> OnStartDrag;
    // After a drag that OnStartDrag started is over; the target that took the drop, null for none.
    std::function<void(QObject *target)> OnEndDrag;
    // Whether a drag from that source may drop here; unset: nothing is accepted.
    std::function<bool(QObject *source)> OnDragOver;
    std::function<void(QObject *source)> OnDragDrop;
    // Negative when the first row sorts before the second.
    std::function<int(const QTreeWidgetItem *item1, const QTreeWidgetItem *item2)> OnCompare;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// A row of a call list view; sorts through the view's OnCompare.
class TCallListViewItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override;
};

// A row that owns the frame's entry for it.
template <class Entry> class TCallEntryItem : public TCallListViewItem {
public:
    TCallEntryItem(QTreeWidget *view, Entry entry) : TCallListViewItem(view), entry(entry) {}
    Entry entry;
};

// The rows of a call frame's view, each owning an entry whose `call` it holds one reference on.
template <class Entry> class TCallRows {
public:
    using TItem = TCallEntryItem<Entry>;

    explicit TCallRows(QTreeWidget *view) : m_View(view) {}

    int Count() const { return m_View->topLevelItemCount(); }
    // Null out of range.
    TItem *Item(int index) const {
        return index >= 0 && index < Count() ? static_cast<TItem *>(m_View->topLevelItem(index)) : nullptr;
    }
    TItem *Selected() const {
        const QList<QTreeWidgetItem *> selected = m_View->selectedItems();
        return selected.isEmpty() ? nullptr : static_cast<TItem *>(selected.first());
    }
    TCall *CallAt(int index) const {
        const TItem *item = Item(index);
        return item ? item->entry.call : nullptr;
    }
    Entry *EntryAt(int index) const {
        TItem *item = Item(index);
        return item ? &item->entry : nullptr;
    }
    TCall *SelectedCall() const {
        const TItem *item = Selected();
        return item ? item->entry.call : nullptr;
    }
    // The first row whose call has exactly that identifier; -1.
    int Find(const QString &id) const {
        for (int i = 0; i < Count(); ++i) {
            const TCall *call = CallAt(i);
            if (call && call->Id() == id)
                return i;
        }
        return -1;
    }
    // Takes the row out, frees it and releases its call; false out of range.
    bool Delete(int index) {
        TItem *item = Item(index);
        if (!item)
            return false;
        m_View->takeTopLevelItem(index);
        TCall *call = item->entry.call;
        delete item;
        if (call)
            call->Release();
        return true;
    }
    // A tab stop exactly while rows remain.
    void SetTabStop() const { m_View->setFocusPolicy(Count() > 0 ? Qt::StrongFocus : Qt::ClickFocus); }

private:
    QTreeWidget *m_View;
};

// The row image of a call state: a small disc of that colour.
QIcon CallRowImage(const QColor &color);
