/*
 * Holds the rows of a two-column table and tells the views about each change. Inserted and removed
 * rows are announced at once. Value changes go through Changed, which reports them directly or,
 * inside an update, widens one row range that the outermost EndUpdate reports. Rows are handed out
 * as persistent indexes, which Qt keeps in step with insertions and removals, so the methods that
 * take one check that it is still valid and belongs to this model.
 */
#include "console/people/PropertyListModel.h"

#include "console/Localeutil.h"
#include "engine/TraceLog.h"

#include <algorithm>

TPropertyListModel::TPropertyListModel(QObject *parent)
    : TCaptionedTableModel({QStringLiteral("Property"), QStringLiteral("Value")}, parent) {}

int TPropertyListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : Count();
}

int TPropertyListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TPropertyListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= Count())
        return {};
    const Row &row = m_Rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? row.Caption : row.Value;
    if (role == ImageRole)
        return row.Image;
    return {};
}

void TPropertyListModel::Clear() {
    if (m_Rows.empty())
        return;
    beginResetModel();
    m_Rows.clear();
    // The noted range points at rows that are gone, so it is dropped. The update depth stays,
    // since Clear may be called inside an update.
    m_FirstChanged = m_LastChanged = -1;
    endResetModel();
}

void TPropertyListModel::BeginUpdate() {
    ++m_UpdateDepth;
}

void TPropertyListModel::EndUpdate() {
    // A call without a matching BeginUpdate does nothing, so the depth cannot fall below 0. In
    // nested updates only the outermost call goes on.
    if (m_UpdateDepth == 0 || --m_UpdateDepth > 0)
        return;
    // Rows may have been deleted since the range was noted. With rows 2 to 7 noted and 5 rows
    // left, rows 2 to 4 are reported; if the first noted row is past the end, nothing is.
    if (m_FirstChanged >= 0 && m_FirstChanged < Count()) {
        const int last = std::min(m_LastChanged, Count() - 1);
        emit dataChanged(index(m_FirstChanged, 0), index(last, 1));
    }
    m_FirstChanged = m_LastChanged = -1;
}

void TPropertyListModel::Update(const std::function<void()> &change, const char *failureTrace) {
    static const TTraced tracer;
    BeginUpdate();
    try {
        change();
    } catch (...) {
        // Ends the update on this path too, otherwise the depth would stay raised and later value
        // changes would not reach the view. The exception then goes on to the caller.
        EndUpdate();
        tracer.TraceForce("%s", failureTrace);
        throw;
    }
    EndUpdate();
}

void TPropertyListModel::Changed(int row) {
    if (m_UpdateDepth == 0) {
        emit dataChanged(index(row, 0), index(row, 1));
        return;
    }
    // A start of -1 means no range yet, so the first row sets it. The end needs no such test, as
    // -1 is below every row. Changes to row 4 and then row 2 give 2 to 4.
    m_FirstChanged = m_FirstChanged < 0 ? row : std::min(m_FirstChanged, row);
    m_LastChanged = std::max(m_LastChanged, row);
}

TPropertyListModel::TRowRef TPropertyListModel::AddRow(const QString &caption, const QString &value,
                                                       int image) {
    return InsertRow(Count(), caption, value, image);
}

TPropertyListModel::TRowRef TPropertyListModel::InsertRow(int position, const QString &caption,
                                                          const QString &value, int image) {
    // Qt needs a position inside the list: with 3 rows, 9 becomes 3 and the row is appended.
    position = std::clamp(position, 0, Count());
    beginInsertRows(QModelIndex(), position, position);
    m_Rows.insert(m_Rows.begin() + position, Row{caption, value, image});
    endInsertRows();
    return TRowRef(index(position, 0));
}

bool TPropertyListModel::DeleteRow(const TRowRef &row) {
    if (!row.isValid() || row.model() != this)
        return false;
    const int at = row.row();
    beginRemoveRows(QModelIndex(), at, at);
    m_Rows.erase(m_Rows.begin() + at);
    // From here on every reference to the deleted row is invalid, and references to later rows
    // have moved up by one.
    endRemoveRows();
    return true;
}

bool TPropertyListModel::SetValue(const TRowRef &row, const QString &value, int image) {
    if (!row.isValid() || row.model() != this)
        return false;
    Row &r = m_Rows[static_cast<std::size_t>(row.row())];
    r.Value = value;
    r.Image = image;
    Changed(row.row());
    return true;
}

bool TPropertyListModel::SetRow(const TRowRef &row, const QString &caption, const QString &value, int image) {
    if (!row.isValid() || row.model() != this)
        return false;
    // No notice of its own: SetValue reports both columns of the row, which covers the caption.
    m_Rows[static_cast<std::size_t>(row.row())].Caption = caption;
    return SetValue(row, value, image);
}

void TPropertyListModel::SelectRow(const TRowRef &row) {
    if (row.isValid() && row.model() == this)
        emit RowSelected(index(row.row(), 0));
}

QString TPropertyListModel::Caption(int row) const {
    return row >= 0 && row < Count() ? m_Rows[static_cast<std::size_t>(row)].Caption : QString();
}

QString TPropertyListModel::Value(int row) const {
    return row >= 0 && row < Count() ? m_Rows[static_cast<std::size_t>(row)].Value : QString();
}

int TPropertyListModel::Image(int row) const {
    return row >= 0 && row < Count() ? m_Rows[static_cast<std::size_t>(row)].Image : -1;
}

QString PropertyText(const char *english) {
    return TranslateMessage(QString::fromLatin1(english));
}

// Blanks around the number are allowed: " 42 " gives 42. "12a", an empty text and a number too
// large for int give 0, so a caller cannot tell these from a real 0.
int PropertyNumber(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}
