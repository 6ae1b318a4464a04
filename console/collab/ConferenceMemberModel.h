#pragma once
// The rows of one conference room's member list: name, number and status text, with the status icon.
// A row holds copies keyed by the member's number, never the member itself, so a member freed by the
// room leaves no row pointing at it.
#include "console/widgets/CaptionedTableModel.h"

#include <QString>

#include <vector>

class TConferenceRoom;

class TConferenceMemberModel : public TCaptionedTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 3;
    enum : int { NumberRole = Qt::UserRole + 1, StatusRole };

    explicit TConferenceMemberModel(QObject *parent = nullptr);

    // Every row again from the room's members, in member order; an empty list without a room.
    void Fill(const TConferenceRoom *room);
    QString Name(int row) const;
    QString Number(int row) const;
    int Status(int row) const;
    // 0 to 4 for the member icons of a status.
    static int StatusImage(int status);
    // Icons at 42 x 42 (true) or 18 x 18.
    void SetLargeIcons(bool large);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct TRow {
        QString Name;
        QString Number;
        int Status;
        QString StatusText;
    };
    std::vector<TRow> m_Rows;
    bool m_LargeIcons = true;
};
