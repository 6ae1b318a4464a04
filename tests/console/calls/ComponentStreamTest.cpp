// The list view's component stream: files in every row layout the class library wrote, with
// properties of every value type around the ones that matter, and what a damaged or hostile file
// does to the reader.
#include "console/calls/ComponentStream.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Decodes the literal as UTF-8, so the accented sample names keep their characters whatever the
// platform's own encoding is.
QString S(const char *text) {
    return QString::fromUtf8(text);
}

// Little-endian bytes, as the streaming writes them.
class Bytes {
public:
    // Every append ends up in data and returns the object itself, so a whole stream can be written
    // as one chained expression and its bytes taken from data at the end.
    Bytes &B(std::uint8_t v) {
        data.append(static_cast<char>(v));
        return *this;
    }
    // Writes the low size bytes of v, lowest first: N(300, 2) gives 0x2C 0x01. Higher bits are
    // dropped, so -1 cast to unsigned becomes 0xFFFF in two bytes. The size must not exceed 4,
    // since shifting a 32-bit value by 32 or more is undefined.
    Bytes &N(std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            B(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes &U32(std::uint32_t v) { return N(v, 4); }
    // A length byte, then the text without a terminating zero. The length counts UTF-8 bytes and
    // must stay below 256, as the cast would otherwise wrap it and the reader would lose its
    // place.
    Bytes &Short(const char *text) {
        B(static_cast<std::uint8_t>(std::strlen(text)));
        data.append(text);
        return *this;
    }
    // The length byte counts UTF-16 units, not bytes: "x" is 1, then 0x78 0x00. A character
    // outside the basic plane counts as two.
    Bytes &Wide(const QString &text) {
        B(static_cast<std::uint8_t>(text.size()));
        for (QChar c : text)
            N(c.unicode(), 2);
        return *this;
    }
    // A plain literal passed here becomes a QByteArray up to its first zero byte, so zeros have to
    // be added with B or Fill.
    Bytes &Raw(const QByteArray &bytes) {
        data.append(bytes);
        return *this;
    }
    Bytes &Fill(std::uint8_t v, int count) {
        data.append(QByteArray(count, static_cast<char>(v)));
        return *this;
    }
    QByteArray data;
};

// What a row should read back as. subImages needs one entry per sub-item, because ItemData looks
// the image up by the sub-item's position.
struct Row {
    std::int32_t image;
    QString caption;
    QStringList subItems;
    std::vector<std::int32_t> subImages;
};

// The rows' binary block in one of the layouts.
QByteArray ItemData(int layout, const std::vector<Row> &rows) {
    Bytes b;
    // The header is nine bytes: the layout, a block size that is deliberately nonsense, and the
    // row count. A reader that relied on the size would fail here.
    b.B(static_cast<std::uint8_t>(layout))
        .U32(0xDEADBEEF /* size, not trusted */)
        .U32(static_cast<std::uint32_t>(rows.size()));
    for (const Row &row : rows) {
        // Image -1, meaning none, is stored as 0xFFFFFFFF. The two fields after it are filled with
        // the same pattern, and no test looks at them.
        b.U32(static_cast<std::uint32_t>(row.image))
            .U32(0xFFFFFFFF)
            .U32(0xFFFFFFFF)
            .U32(static_cast<std::uint32_t>(row.subItems.size()));
        // Layout 1 has no group field, which is why the reading test expects group -1 there and 7
        // in the other layouts.
        if (layout != 1)
            b.U32(7);      // group
        b.U32(0x12345678); // data pointer
        b.Wide(row.caption);
        for (qsizetype s = 0; s < row.subItems.size(); ++s) {
            b.Wide(row.subItems[s]);
            // Layout 5 puts a four-byte image right behind each sub-item text. The older layouts
            // keep the images out of the rows.
            if (layout == 5)
                b.U32(static_cast<std::uint32_t>(row.subImages[static_cast<std::size_t>(s)]));
        }
    }
    // In layouts 1 and 3 the images of all rows follow the last row, two bytes each and in row
    // order. An image of -1 is stored as 0xFFFF, so the reader has to widen it with its sign to
    // get -1 back instead of 65535.
    if (layout != 5)
        for (const Row &row : rows)
            for (std::int32_t image : row.subImages)
                b.N(static_cast<std::uint32_t>(image), 2);
    return b.data;
}

// One property of every value type, each with a value to skip.
void EveryValueType(Bytes &b) {
    // Each property is a name, a type byte and a value whose length depends on the type. If the
    // reader skips one byte too many or too few, the next name is misread, so the properties after
    // these prove that each value was skipped exactly.
    b.Short("Nothing").B(0);
    b.Short("Items.Strings").B(1).B(6).Short("one").B(2).B(5).B(1).B(0).B(0); // a list inside a list
    b.Short("Left").B(2).B(0xFE);
    // Types 2, 3 and 4 are integers of one, two and four bytes.
    b.Short("Top").B(3).N(0x1234, 2);
    b.Short("Tag").B(4).U32(0x7FFFFFFF);
    b.Short("Ratio").B(5).Fill(0x3F, 10);
    b.Short("Hint").B(6).Short("hint");
    b.Short("Align").B(7).Short("alClient");
    // Types 8 and 9 are true and false themselves and have no value bytes.
    b.Short("Visible").B(8);
    b.Short("ReadOnly").B(9);
    b.Short("Picture.Data").B(10).U32(3).Raw("abc");
    // A set is a run of short strings closed by an empty one, which is the single zero byte here.
    b.Short("Anchors").B(11).Short("akLeft").Short("akTop").B(0);
    b.Short("HelpKeyword").B(12).U32(5).Raw("12345");
    b.Short("PopupMenu").B(13);
    // A collection with two items. The first has its index in front (2, 0), then 1 opens it,
    // Header is its one property and 0 closes it. The second is empty (1, 0), and the last 0 ends
    // the collection.
    b.Short("Groups").B(14).B(2).B(0).B(1).Short("Header").B(6).Short("g").B(0).B(1).B(0).B(0);
    b.Short("Scale").B(15).Fill(0, 4);
    b.Short("Price").B(16).Fill(0, 8);
    b.Short("When").B(17).Fill(0, 8);
    // The length of a wide string counts two-byte units, so 2 stands for four bytes here; the
    // length of the UTF-8 string further down counts bytes.
    b.Short("Wide").B(18).U32(2).N('h', 2).N(0x00E9, 2);
    b.Short("Big").B(19).U32(1).U32(2);
    b.Short("Utf8").B(20).U32(3).Raw("\xC3\xA9x");
    b.Short("Double").B(21).Fill(0, 8);
}

// A skinned list view as the program stored it: a prefix with a position, properties of every
// type around the columns and rows, a child, and bytes after the component.
QByteArray StoredListView(int layout, const std::vector<Row> &rows, int columns) {
    Bytes b;
    // 0xF2 is the prefix byte, recognised by its high half F. Its 2 says that a position follows,
    // stored as an ordinary integer: type 3 with the value 300. The class and the object name come
    // after it.
    b.Raw("TPF0").B(0xF2).B(3).N(300, 2).Short("TbsSkinListView").Short("InLstView");
    EveryValueType(b);
    b.Short("Columns").B(14);
    // The columns differ on purpose: 0 has no caption, 1 carries its index, 2 has a wide caption,
    // 3 has no width and 4 has a width too large for one byte. A test needs at least five columns
    // to meet them all.
    for (int c = 0; c < columns; ++c) {
        if (c == 1)
            b.B(2).B(static_cast<std::uint8_t>(c)); // an item with its index
        b.B(1);
        if (c != 0)
            b.Short("Caption")
                .B(c == 2 ? 18 : 6)
                .Raw(c == 2 ? Bytes().U32(4).N('F', 2).N('r', 2).N('o', 2).N('m', 2).data
                            : Bytes().Short("Col").data);
        b.Short("AutoSize").B(9);
        if (c != 3)
            b.Short("Width")
                .B(c == 4 ? 3 : 2)
                .N(static_cast<std::uint32_t>(c == 4 ? 300 : 20 + c), c == 4 ? 2 : 1);
        b.B(0);
    }
    // Ends the collection; the zero inside the loop ended just one column.
    b.B(0);
    const QByteArray items = ItemData(layout, rows);
    b.Short("Items.ItemData").B(10).U32(static_cast<std::uint32_t>(items.size())).Raw(items);
    b.Short("SkinDataName").B(6).Short("bsSkinData1");
    // Ends the view's own properties. What follows is its list of children, each written like the
    // view but without a prefix.
    b.B(0);
    // A child with children of its own.
    b.Short("TbsSkinScrollBar").Short("HScroll").Short("Visible").B(8).B(0);
    // The first zero ends Inner's properties and the second its empty child list. The two zeros
    // after this line close the child list of HScroll and then that of the view.
    b.Short("TPanel").Short("Inner").B(0).B(0);
    b.B(0);
    b.B(0);
    // What an overwrite in place left of a longer file.
    b.Raw("left over from a longer file");
    return b.data;
}

// The rows cover a missing caption with no images, non-ASCII and empty texts with a different
// image each, and a row without sub-items. The list is built on the first call and shared by
// reference afterwards.
const std::vector<Row> &SampleRows() {
    static const std::vector<Row> rows = {
        {0,
         QString(),
         {S("2001"), S("Anna Berg"), S("op"), S("call back"), S("16/05/23 09:15:00"), S("1.2.3")},
         {-1, -1, -1, -1, -1, -1}},
        {2,
         S("x"),
         {S("+44 20 7946"), S("Ünal Öz"), QString(), QString(), S("17/05/23 10:00:00"), S("4.5.6")},
         {1, 2, 3, 4, 5, 6}},
        {-1, QString(), {}, {}},
    };
    return rows;
}

} // namespace

TEST(ComponentStreamTest, ReadsTheRowsOfEveryLayoutWhateverSurroundsThem) {
    // Seven columns are stored so that every special column of StoredListView is present. The
    // trace adds the layout to any failure message.
    for (int layout : {1, 3, 5}) {
        SCOPED_TRACE(layout);
        TStreamListView view;
        QString error;
        ASSERT_TRUE(TComponentStream::ReadListView(StoredListView(layout, SampleRows(), 7), view, error))
            << error.toStdString();
        EXPECT_EQ(view.ClassName, S("TbsSkinListView"));
        EXPECT_EQ(view.Name, S("InLstView"));
        ASSERT_EQ(view.Columns.size(), 7u);
        EXPECT_EQ(view.Columns[0].Caption, QString());
        EXPECT_EQ(view.Columns[1].Caption, S("Col"));
        EXPECT_EQ(view.Columns[2].Caption, S("From"));
        EXPECT_EQ(view.Columns[1].Width, 21);
        EXPECT_EQ(view.Columns[3].Width, 50) << "a default width is not stored";
        EXPECT_EQ(view.Columns[4].Width, 300);
        ASSERT_EQ(view.Items.size(), SampleRows().size());
        for (std::size_t r = 0; r < SampleRows().size(); ++r) {
            const Row &row = SampleRows()[r];
            const TStreamListItem &item = view.Items[r];
            EXPECT_EQ(item.ImageIndex, row.image) << r;
            EXPECT_EQ(item.Caption, row.caption) << r;
            EXPECT_EQ(item.SubItems, row.subItems) << r;
            EXPECT_EQ(item.SubItemImages, row.subImages) << r;
            EXPECT_EQ(item.GroupId, layout == 1 ? -1 : 7) << r;
        }
    }
}

TEST(ComponentStreamTest, WhatItWritesReadsBackTheSame) {
    TStreamListView written;
    written.ClassName = S("TListView");
    written.Name = S("AllLstView");
    // Width 400 does not fit a one-byte integer while 24 does, so the writer has to choose the
    // integer type by value.
    written.Columns = {{QString(), 24},
                       {S("Number"), 90},
                       {S("Datum & Zeit"), 400},
                       {S("Nummer \u00FC"), 70},
                       {QString(), 1}};
    for (const Row &row : SampleRows()) {
        TStreamListItem item;
        item.ImageIndex = row.image;
        item.Caption = row.caption;
        item.SubItems = row.subItems;
        item.SubItemImages = row.subImages;
        written.Items.push_back(item);
    }
    // The result is compared field by field with what went in, so reader and writer are checked
    // against each other here; the hand-built streams above check the reader alone.
    const QByteArray bytes = TComponentStream::WriteListView(written);
    ASSERT_TRUE(bytes.startsWith("TPF0"));
    TStreamListView read;
    QString error;
    ASSERT_TRUE(TComponentStream::ReadListView(bytes, read, error)) << error.toStdString();
    EXPECT_EQ(read.ClassName, written.ClassName);
    EXPECT_EQ(read.Name, written.Name);
    ASSERT_EQ(read.Columns.size(), written.Columns.size());
    for (std::size_t c = 0; c < read.Columns.size(); ++c) {
        EXPECT_EQ(read.Columns[c].Caption, written.Columns[c].Caption) << c;
        EXPECT_EQ(read.Columns[c].Width, written.Columns[c].Width) << c;
    }
    ASSERT_EQ(read.Items.size(), written.Items.size());
    for (std::size_t r = 0; r < read.Items.size(); ++r) {
        EXPECT_EQ(read.Items[r].ImageIndex, written.Items[r].ImageIndex) << r;
        EXPECT_EQ(read.Items[r].SubItems, written.Items[r].SubItems) << r;
        EXPECT_EQ(read.Items[r].SubItemImages, written.Items[r].SubItemImages) << r;
    }
    // The rows are written in layout 5.
    const QByteArray items = TComponentStream::WriteItemData(written.Items);
    EXPECT_EQ(items.at(0), 5);
    EXPECT_TRUE(bytes.contains(items));
}

TEST(ComponentStreamTest, TextsBeyondTheRowLimitAreCutWithoutSplittingACharacter) {
    // One character, but two UTF-16 units, so a cut between them would leave half a character.
    const QString pair = QString::fromUcs4(U"\U0001F4DE");
    // A length byte holds at most 255 units. 254 letters and the pair make 256; cutting at 255
    // would split the pair, so 254 remain. 253 letters and the pair make exactly 255 and stay
    // whole.
    const struct {
        QString text;
        int kept;
    } cases[] = {
        {QString(300, QLatin1Char('x')), 255},
        {QString(255, QLatin1Char('y')), 255},
        {QString(254, QLatin1Char('z')) + pair, 254},
        {QString(253, QLatin1Char('w')) + pair, 255},
    };
    for (const auto &c : cases) {
        TStreamListItem item;
        item.SubItems = {c.text};
        std::vector<TStreamListItem> read;
        QString error;
        ASSERT_TRUE(TComponentStream::ReadItemData(TComponentStream::WriteItemData({item}), read, error));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].SubItems.value(0), c.text.left(c.kept)) << c.kept;
    }
}

TEST(ComponentStreamTest, EveryCutShortFileIsRefused) {
    const QByteArray whole = StoredListView(5, SampleRows(), 7);
    // The component ends where the leftover text begins. The searched words must match the tail
    // StoredListView appends, or the loop below has no lengths to try.
    const qsizetype end = whole.indexOf("left over");
    // Even a file that lacks just the last closing zero must be refused, and each refusal must
    // come with a message.
    for (qsizetype length = 0; length < end; ++length) {
        TStreamListView view;
        QString error;
        EXPECT_FALSE(TComponentStream::ReadListView(whole.left(length), view, error)) << length;
        EXPECT_FALSE(error.isEmpty()) << length;
    }
    TStreamListView view;
    QString error;
    EXPECT_TRUE(TComponentStream::ReadListView(whole.left(end), view, error)) << error.toStdString();
}

TEST(ComponentStreamTest, CountsAndLengthsBeyondTheFileAndEndlessNestingAreRefused) {
    // Wraps the given properties in an otherwise well-formed view; the two zeros end the property
    // list and the child list. In the case of the set without its end, the set takes the first
    // zero and the property list the second, so the child list is never closed.
    const auto stream = [](const QByteArray &properties) {
        return Bytes().Raw("TPF0").Short("TListView").Short("L").Raw(properties).B(0).B(0).data;
    };
    // The binary length matches the block, so a refusal has to come from the contents of the
    // block.
    const auto itemData = [&](const QByteArray &block) {
        return stream(Bytes()
                          .Short("Items.ItemData")
                          .B(10)
                          .U32(static_cast<std::uint32_t>(block.size()))
                          .Raw(block)
                          .data);
    };
    // The counts are picked to trip careless arithmetic: 0x80000000 wide units doubled in 32 bits
    // give 0 bytes, which would pass a length check made after the multiplication. The 100000 list
    // markers each open a list inside the last one and would exhaust the stack of a reader that
    // recursed without a limit.
    const struct {
        const char *name;
        // The last case is a valid view followed by filler. Leftover bytes are otherwise accepted,
        // so its size alone must get it refused.
        QByteArray bytes;
    } cases[] = {
        {"not a component stream", Bytes().Raw("TPF1").Short("TListView").Short("L").B(0).B(0).data},
        {"row count beyond the data", itemData(Bytes().B(5).U32(0).U32(0xFFFFFFFF).Fill(0, 64).data)},
        {"sub-item count beyond the data", itemData(Bytes()
                                                        .B(5)
                                                        .U32(0)
                                                        .U32(1)
                                                        .U32(0)
                                                        .U32(0)
                                                        .U32(0)
                                                        .U32(0x7FFFFFFF)
                                                        .U32(0)
                                                        .U32(0)
                                                        .B(0)
                                                        .Fill(0, 8)
                                                        .data)},
        {"unknown layout", itemData(Bytes().B(2).U32(0).U32(0).data)},
        {"binary beyond the data", stream(Bytes().Short("Items.ItemData").B(10).U32(0xFFFFFFF0).data)},
        {"wide string beyond the data",
         stream(Bytes().Short("Hint").B(18).U32(0x80000000).Fill('a', 16).data)},
        {"long string beyond the data", stream(Bytes().Short("Hint").B(12).U32(1000).Fill('a', 16).data)},
        {"nested lists", stream(Bytes().Short("Strings").Fill(1, 100000).data)},
        {"unknown value type", stream(Bytes().Short("Strange").B(22).data)},
        {"set without its end", stream(Bytes().Short("Anchors").B(11).Short("akLeft").data)},
        {"collection item without a list", stream(Bytes().Short("Columns").B(14).B(6).Short("x").data)},
        {"item data that is not binary", stream(Bytes().Short("Items.ItemData").B(6).Short("x").data)},
        {"children nested without end",
         [] {
             // No zero ever closes a child list, so each of the 1000 panels lies inside the one
             // before.
             Bytes b;
             b.Raw("TPF0").Short("TListView").Short("L").B(0);
             for (int i = 0; i < 1000; ++i)
                 b.Short("TPanel").Short("P").B(0);
             return b.data;
         }()},
        {"larger than a list view", Bytes()
                                        .Raw("TPF0")
                                        .Short("TListView")
                                        .Short("L")
                                        .B(0)
                                        .B(0)
                                        .Fill(0, TComponentStream::MaximumSize)
                                        .data},
    };
    for (const auto &c : cases) {
        TStreamListView view;
        QString error;
        EXPECT_FALSE(TComponentStream::ReadListView(c.bytes, view, error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(ComponentStreamTest, GarbageNeverReadsPastItsBytes) {
    // The fixed seed repeats the same damage in every run, so a failure can be reproduced.
    QRandomGenerator random(40);
    const QByteArray valid = StoredListView(3, SampleRows(), 6);
    for (int round = 0; round < 2000; ++round) {
        // Starts from the intact stream each round, so damage does not pile up: rounds 0 to 3
        // change one to four bytes, then the count starts over.
        QByteArray bytes = valid;
        // A few bytes changed at random: counts and lengths land on anything.
        for (int flips = 1 + round % 4; flips > 0; --flips)
            bytes[random.bounded(static_cast<int>(bytes.size()))] = static_cast<char>(random.bounded(256));
        TStreamListView view;
        QString error;
        // A damaged stream may still be read, for instance when the change hit a skipped value, so
        // success is not judged. A read past the end would show as a crash or under a memory
        // checker.
        if (!TComponentStream::ReadListView(bytes, view, error)) {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// Whatever class name the view carries, the stream written is one its reader takes again.
TEST(ComponentStreamTest, OnlyClassNamesTheReaderTakesAreWritten) {
    // A length of 240 is 0xF0, which the reader would take for a prefix byte, and 300 does not fit
    // a length byte at all. These names, and those that are empty, start with a digit or hold a
    // non-ASCII letter, are replaced by TListView.
    const struct {
        QString given;
        QString read;
    } cases[] = {
        {S("TListView"), S("TListView")},
        {S("TMyList_2"), S("TMyList_2")},
        {QString(63, QLatin1Char('T')), QString(63, QLatin1Char('T'))},
        {QString(240, QLatin1Char('T')), S("TListView")},
        {QString(300, QLatin1Char('T')), S("TListView")},
        {QString(), S("TListView")},
        {S("TList\u4E2D"), S("TListView")},
        {S("2List"), S("TListView")},
    };
    for (const auto &c : cases) {
        TStreamListView written;
        written.ClassName = c.given;
        written.Name = S("AllLstView");
        written.Columns = {{S("Number"), 90}};
        TStreamListView read;
        QString error;
        ASSERT_TRUE(TComponentStream::ReadListView(TComponentStream::WriteListView(written), read, error))
            << c.given.size() << " " << error.toStdString();
        EXPECT_EQ(read.ClassName, c.read) << c.given.size();
        // Replacing the class name must leave the object name and the columns as they were.
        EXPECT_EQ(read.Name, written.Name);
        EXPECT_EQ(read.Columns.size(), 1u);
    }
}
