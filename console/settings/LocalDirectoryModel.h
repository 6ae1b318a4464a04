#pragma once
// The rows of the options dialog's local directory editor, drawn from its lines on demand: name,
// number, script file (the line's fourth field) and media file (its third).

#include "console/widgets/CaptionedTableModel.h"

#include <array>

class TStringList;

class TLocalDirectoryModel : public TCaptionedTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, NumberColumn, ScriptFileColumn, MediaFileColumn, ColumnCount };

    // The lines are the dialog's and outlive the model.
    TLocalDirectoryModel(const TStringList *lines, QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The lines changed: the row count and every row are read again.
    void Refresh();
    // Name, number, script file, media file of the row; empty texts out of range.
    std::array<QString, ColumnCount> Row(int row) const;

private:
    const TStringList *m_Lines;
};
