#pragma once
// The rows of one call-history list: image, number to call back, calling and called party, note and
// when the row was added, and the call id each row keeps. Rows stay in the order they were added,
// the oldest first; texts are shown as they are, never as markup.
#include "console/widgets/CaptionedTableModel.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <deque>

struct THistoryRow {
    // 0 answered incoming, 1 outgoing, 2 missed incoming; -1 none.
    int Image = -1;
    QString Number;
    QString From;
    QString To;
    QString Tag;
    QString DateTime;
    // Empty for a row read from a file without ids.
    QString CallId;

    bool operator==(const THistoryRow &) const = default;
};

class TCallHistoryListModel : public TCaptionedTableModel {
    Q_OBJECT
public:
    enum TColumn {
        ImageColumn = 0,
        NumberColumn,
        FromColumn,
        ToColumn,
        TagColumn,
        DateTimeColumn,
        ColumnCount
    };

    // images: the frame's image list, read at painting time.
    explicit TCallHistoryListModel(const QList<QIcon> *images, QObject *parent = nullptr);

    int Count() const { return static_cast<int>(m_Rows.size()); }
    // Null out of range.
    const THistoryRow *Row(int index) const;
    const std::deque<THistoryRow> &Rows() const { return m_Rows; }
    // The first row that keeps exactly this call id; -1.
    int Find(const QString &callId) const;
    void Append(THistoryRow row);
    // False out of range.
    bool Remove(int index);
    void SetTag(int index, const QString &tag);
    void SetRows(std::deque<THistoryRow> rows);
    void Clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const QList<QIcon> *m_Images;
    std::deque<THistoryRow> m_Rows;
};
