/*
 * Feeds a busy-lamp group's members to the item views as table rows. Fill, AddMemberRow and
 * RemoveMemberRows decide which rows exist and keep the member-to-row hash in step with the row
 * vector. RefreshRow compares a row's cached texts with fresh ones from BLFRowTexts and signals
 * the span of columns that changed. The views read the cache through data(), so a changed lamp
 * shows nothing new until its row is refreshed. Rows hold plain member pointers, so a member must
 * outlive the use of its row.
 */
#include "console/people/BLFGroupModel.h"

#include "console/people/BLF.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFPictures.h"

#include <QIcon>

#include <algorithm>

namespace {

// A tip would take markup in a member's name for rich text: escaped, it shows as typed.
QString PlainTip(const QString &text) {
    // Escaping comes first, so that the break tags put in for the line breaks are not escaped
    // themselves.
    return QStringLiteral("<p style=\"white-space:pre\">") +
           text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) + QStringLiteral("</p>");
}

} // namespace

TBLFGroupModel::TBLFGroupModel(TBLFGroup *group, QObject *parent)
    : TCaptionedTableModel({QStringLiteral("Name"), QStringLiteral("Number"), QStringLiteral("Status"),
                            QStringLiteral("New Messages")},
                           parent),
      m_Group(group) {}

void TBLFGroupModel::SetLargePictures(bool large) {
    if (m_LargePictures == large)
        return;
    m_LargePictures = large;
    // Without rows index(0, 0) would be invalid, so an empty model signals nothing.
    if (!m_Rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void TBLFGroupModel::Fill() {
    beginResetModel();
    m_Rows.clear();
    const int count = m_Group ? m_Group->GetMemberCount() : 0;
    m_Rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TBLF *member = m_Group->GetMember(i);
        m_Rows.push_back({member, BLFRowTexts(*member)});
    }
    // The hash is rebuilt inside the reset, so that RowOf is right when the views react to its
    // end.
    Reindex();
    endResetModel();
}

void TBLFGroupModel::AddMemberRow(TBLF *member) {
    if (!member)
        return;
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_Rows.push_back({member, BLFRowTexts(*member)});
    // An append moves no other row, so one insert does instead of a full Reindex.
    m_RowOf.insert(member, row);
    endInsertRows();
}

void TBLFGroupModel::RemoveMemberRows(const std::vector<TBLF *> &members) {
    // Runs from the last row up, so that an erase shifts only rows already looked at. The members
    // need not be neighbours, hence one remove pair per row.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (std::find(members.begin(), members.end(), m_Rows[static_cast<size_t>(row)].Member) ==
            members.end())
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_Rows.erase(m_Rows.begin() + row);
        Reindex();
        endRemoveRows();
    }
}

void TBLFGroupModel::Reindex() {
    m_RowOf.clear();
    m_RowOf.reserve(static_cast<qsizetype>(m_Rows.size()));
    for (size_t i = 0; i < m_Rows.size(); ++i)
        m_RowOf.insert(m_Rows[i].Member, static_cast<int>(i));
}

bool TBLFGroupModel::RefreshRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    TRow &r = m_Rows[static_cast<size_t>(row)];
    const TBLFRowTexts now = BLFRowTexts(*r.Member);
    // An empty span to begin with: last stays -1 when nothing differs. If columns 1 and 3 differ,
    // the span is 1 to 3 and column 2 is repainted with them.
    int first = ColumnCount, last = -1;
    auto note = [&](bool differs, int column) {
        if (!differs)
            return;
        first = std::min(first, column);
        last = std::max(last, column);
    };
    note(now.Caption != r.Texts.Caption || now.Picture != r.Texts.Picture, 0);
    note(now.Number != r.Texts.Number, 1);
    note(now.Status != r.Texts.Status, 2);
    note(now.NewMessages != r.Texts.NewMessages, 3);
    if (last < 0)
        return false;
    r.Texts = now;
    emit dataChanged(index(row, first), index(row, last));
    return true;
}

int TBLFGroupModel::RowOf(const TBLF *member) const {
    return m_RowOf.value(member, -1);
}

TBLF *TBLFGroupModel::MemberAt(int row) const {
    return row >= 0 && row < rowCount() ? m_Rows[static_cast<size_t>(row)].Member : nullptr;
}

int TBLFGroupModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_Rows.size());
}

int TBLFGroupModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TBLFGroupModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TRow &r = m_Rows[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return r.Texts.Caption;
        case 1:
            return r.Texts.Number;
        case 2:
            return r.Texts.Status;
        case 3:
            return r.Texts.NewMessages;
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() == 0)
            return QIcon(BLFPicture(r.Texts.Picture, m_LargePictures));
        return {};
    case Qt::ToolTipRole:
        return InfoTip ? PlainTip(InfoTip(*r.Member)) : QVariant();
    // The pointer travels as void *, so a reader has to cast it back to TBLF *.
    case MemberRole:
        return QVariant::fromValue(static_cast<void *>(r.Member));
    case PictureRole:
        return r.Texts.Picture;
    default:
        return {};
    }
}

Qt::ItemFlags TBLFGroupModel::flags(const QModelIndex &index) const {
    // The invalid index stands for the empty area of a view, which accepts drops too.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}
