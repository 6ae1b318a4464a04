#pragma once
// The rows of the "User List" dialog: user name and extension of the users the filter lets through,
// in the order the dialog gives. The rows are copies, so the view never reads a freed entry.
#include "console/widgets/CaptionedTableModel.h"

#include <QString>

#include <vector>

class TUserListModel : public TCaptionedTableModel {
    Q_OBJECT
public:
    struct TRow {
        QString Name;
        QString Number;
    };
    enum TColumn { NameColumn = 0, NumberColumn = 1, ColumnCount = 2 };

    explicit TUserListModel(QObject *parent = nullptr);

    void SetRows(std::vector<TRow> rows);
    // Empty text out of range.
    QString Name(int row) const;
    QString Number(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<TRow> m_Rows;
};
