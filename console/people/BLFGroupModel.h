#pragma once
// The rows of one busy-lamp group: one per member in member order, each with the texts and the
// picture it shows. A row is written only when one of its values changed, and the change is what
// the views repaint.
#include "console/people/BLFRules.h"
#include "console/widgets/CaptionedTableModel.h"

#include <QHash>

#include <functional>
#include <vector>

class TBLF;
class TBLFGroup;

class TBLFGroupModel : public TCaptionedTableModel {
    Q_OBJECT
public:
    enum : int { MemberRole = Qt::UserRole + 1, PictureRole };
    static constexpr int ColumnCount = 4;

    explicit TBLFGroupModel(TBLFGroup *group, QObject *parent = nullptr);

    TBLFGroup *Group() const { return m_Group; }
    // Pictures at 42 x 42 (true) or 18 x 18.
    void SetLargePictures(bool large);
    // The tip of a member; unset gives none.
    std::function<QString(const TBLF &member)> InfoTip;

    // Every row again from the group's members.
    void Fill();
    // Appends a row for the group's last member.
    void AddMemberRow(TBLF *member);
    // Drops the rows of these members (the members are the caller's).
    void RemoveMemberRows(const std::vector<TBLF *> &members);
    // Rewrites the row's values that differ from the member; true when any did.
    bool RefreshRow(int row);
    int RowOf(const TBLF *member) const;
    TBLF *MemberAt(int row) const;
    const TBLFRowTexts &Texts(int row) const { return m_Rows[static_cast<size_t>(row)].Texts; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct TRow {
        TBLF *Member;
        TBLFRowTexts Texts;
    };
    TBLFGroup *m_Group;
    void Reindex();

    std::vector<TRow> m_Rows;
    QHash<const TBLF *, int> m_RowOf;
    bool m_LargePictures = true;
};
