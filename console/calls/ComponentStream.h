#pragma once
// The list view as the class library's component streaming stores it: "TPF0", then one object
// (class and object name, properties, children), its "Columns" collection and its rows in the
// binary "Items.ItemData". Reads what the streaming wrote, whatever the list view's class and
// whatever other properties it carries; writes columns and rows only, rows in layout 5. Pure
// functions over bytes; every length and count is checked against the bytes that are left.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct TStreamColumn {
    QString Caption;
    // The streaming leaves a default width out.
    int Width = 50;
};

struct TStreamListItem {
    QString Caption;
    std::int32_t ImageIndex = -1;
    std::int32_t StateIndex = -1;
    std::int32_t OverlayIndex = -1;
    std::int32_t GroupId = -1;
    // A pointer of the writing process: read, never used.
    std::uint32_t Data = 0;
    QStringList SubItems;
    // One per sub-item; -1 where the file has none.
    std::vector<std::int32_t> SubItemImages;
};

struct TStreamListView {
    QString ClassName;
    QString Name;
    std::vector<TStreamColumn> Columns;
    std::vector<TStreamListItem> Items;
};

class TComponentStream {
public:
    // A larger file is not a list view of this program.
    static constexpr std::int64_t MaximumSize = 16 * 1024 * 1024;
    // Texts of the row data are cut to this many UTF-16 units.
    static constexpr int MaximumItemText = 255;

    // False with a reason when the bytes are not a complete stored component; what lies after it
    // is ignored.
    static bool ReadListView(const QByteArray &bytes, TStreamListView &view, QString &error);
    // Columns with caption and width, rows in layout 5. A class name that is no identifier of at most
    // 63 characters is written as "TListView".
    static QByteArray WriteListView(const TStreamListView &view);
    // The rows alone, as "Items.ItemData" holds them (layout 5).
    static QByteArray WriteItemData(const std::vector<TStreamListItem> &items);
    // Rows in layout 1, 3 or 5; false with a reason for any other layout or a short block.
    static bool ReadItemData(const QByteArray &data, std::vector<TStreamListItem> &items, QString &error);
};
