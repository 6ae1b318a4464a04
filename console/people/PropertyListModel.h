#pragma once
// The rows of the search-results view: caption, value and an image index of the main window's image
// list (-1 none). Detail panels write only through this model and keep rows as persistent indexes,
// which turn invalid once their row is gone.
#include "console/widgets/CaptionedTableModel.h"

#include <QPersistentModelIndex>
#include <QString>

#include <functional>
#include <vector>

class TPropertyListModel : public TCaptionedTableModel {
    Q_OBJECT
public:
    static constexpr int ImageRole = Qt::UserRole + 1;
    using TRowRef = QPersistentModelIndex;

    explicit TPropertyListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void Clear();
    // Value changes between these reach the view as one change.
    void BeginUpdate();
    void EndUpdate();
    // The change within one update; an exception ends the update, writes the trace text and goes on.
    void Update(const std::function<void()> &change, const char *failureTrace);

    TRowRef AddRow(const QString &caption, const QString &value, int image);
    // At a position from 0 to the row count.
    TRowRef InsertRow(int position, const QString &caption, const QString &value, int image);
    // False for a row that is gone.
    bool DeleteRow(const TRowRef &row);
    bool SetValue(const TRowRef &row, const QString &value, int image);
    bool SetRow(const TRowRef &row, const QString &caption, const QString &value, int image);
    // The row the view selects and focuses.
    void SelectRow(const TRowRef &row);

    int Count() const { return static_cast<int>(m_Rows.size()); }
    QString Caption(int row) const;
    QString Value(int row) const;
    int Image(int row) const;

signals:
    void RowSelected(const QModelIndex &row);

private:
    struct Row {
        QString Caption;
        QString Value;
        int Image = -1;
    };
    void Changed(int row);

    std::vector<Row> m_Rows;
    int m_UpdateDepth = 0;
    int m_FirstChanged = -1;
    int m_LastChanged = -1;
};

// The translation of a caption or state word, as every panel shows it.
QString PropertyText(const char *english);
// A number as received, 0 when the text is not one.
int PropertyNumber(const QString &text);
