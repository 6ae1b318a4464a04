/*
 * Turns the bytes of a stored component into columns and rows, and back. Reading has three layers:
 * TReader checks bounds and moves a position, TStreamReader recurses through objects, collections
 * and values, and ReadItemDataInto decodes the row block held in one binary property. A fault in
 * any of them is thrown as TStreamFault and becomes a false result with a text in the public read
 * functions. Results are built in locals and moved out last, so a failed read leaves the caller's
 * data as it was. For writing, WriteListView embeds the block from WriteItemData.
 */
#include "console/calls/ComponentStream.h"

#include "platform/TextEncoding.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// The streaming's value types.
enum TValueType : std::uint8_t {
    // The zero byte also ends lists, collections and child objects, and reads as an empty name at
    // the end of a property list.
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

constexpr char Signature[] = "TPF0";
// An object may start with a prefix byte whose high four bits are all set, with flags in the low
// four. 0xF2 is a prefix with ChildPosFlag, so an integer position follows it; 0x09 is no prefix
// but the length of a nine-letter class name.
constexpr std::uint8_t PrefixMask = 0xF0;
constexpr std::uint8_t ChildPosFlag = 2;
// Lists inside lists: a garbage file must not run the stack out.
constexpr int MaximumDepth = 32;
constexpr std::uint8_t ItemDataLayout = 5;
constexpr char DefaultClassName[] = "TListView";

// A class name as the streaming writes one: an identifier of at most 63 characters. A longer or
// non-Latin-1 one would come back cut or changed, and a length byte from 0xF0 reads as a prefix.
bool IsStreamableClassName(const QString &name) {
    if (name.isEmpty() || name.size() > 63)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Thrown from any depth of the parsing, so the nested readers need no error returns; ReadItemData
// and ReadListView catch it and pass its text on.
struct TStreamFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A forward cursor over little-endian bytes. Each read calls Need before it touches the data or
// moves the position, so a read that throws has consumed nothing of that field. The bytes are held
// by reference and must outlive the reader.
class TReader {
public:
    explicit TReader(const QByteArray &bytes) : m_Data(bytes) {}

    qsizetype Left() const { return m_Data.size() - m_Pos; }
    void Need(qsizetype count, const char *what) const {
        if (count < 0 || count > Left())
            throw TStreamFault(std::string("truncated ") + what);
    }
    std::uint8_t Byte(const char *what = "value") {
        Need(1, what);
        return static_cast<std::uint8_t>(m_Data[m_Pos++]);
    }
    std::uint8_t Peek(const char *what = "value") const {
        Need(1, what);
        return static_cast<std::uint8_t>(m_Data[m_Pos]);
    }
    std::uint32_t U32(const char *what = "value") {
        Need(4, what);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(m_Data[m_Pos + i])) << (8 * i);
        m_Pos += 4;
        return v;
    }
    std::int32_t I32(const char *what = "value") { return static_cast<std::int32_t>(U32(what)); }
    std::int16_t I16(const char *what = "value") {
        Need(2, what);
        // Assembled unsigned and converted last, so the sign comes out of the top bit: FE FF gives
        // 0xFFFE, which is -2.
        const auto v = static_cast<std::uint16_t>(static_cast<std::uint8_t>(m_Data[m_Pos]) |
                                                  static_cast<std::uint8_t>(m_Data[m_Pos + 1]) << 8);
        m_Pos += 2;
        return static_cast<std::int16_t>(v);
    }
    QByteArray Bytes(qsizetype count, const char *what) {
        Need(count, what);
        QByteArray out = m_Data.mid(m_Pos, count);
        m_Pos += count;
        return out;
    }
    void Skip(qsizetype count, const char *what) {
        Need(count, what);
        m_Pos += count;
    }
    // A length byte and that many 8-bit characters.
    QString ShortString(const char *what) {
        const std::uint8_t length = Byte(what);
        return QString::fromLatin1(Bytes(length, what));
    }
    // A length byte and that many UTF-16LE units.
    QString ShortWideString(const char *what) {
        const std::uint8_t length = Byte(what);
        return Utf16LEToText(Bytes(qsizetype(length) * 2, what));
    }
    // A 4-byte length that must fit in what is left, times the unit size.
    qsizetype Length(int unit, const char *what) {
        // The count is compared with the bytes left divided by the unit size, so no product is
        // formed before the check. With 10 bytes left and unit 2, a count of 5 passes and returns
        // 10, while 6 throws.
        const std::uint32_t count = U32(what);
        if (count > static_cast<std::uint64_t>(Left()) / static_cast<unsigned>(unit))
            throw TStreamFault(std::string("truncated ") + what);
        return static_cast<qsizetype>(count) * unit;
    }

private:
    const QByteArray &m_Data;
    qsizetype m_Pos = 0;
};

// What a property value holds, as far as a list view's properties need it.
struct TValue {
    std::uint8_t Type = vaNull;
    std::int64_t Integer = 0;
    QString Text;
    QByteArray Binary;
};

// Recursive descent over the stored object. Values nobody asked for are still parsed in full,
// because most carry no overall length and the next property can be found only by reading through
// them.
class TStreamReader {
public:
    explicit TStreamReader(const QByteArray &bytes) : m_In(bytes) {}

    void ReadRoot(TStreamListView &view) {
        if (m_In.Bytes(4, "signature") != QByteArray(Signature, 4))
            throw TStreamFault("not a component stream");
        ReadObject(&view, 0);
    }

private:
    // Called on entry to each recursive reader with the depth its caller raised, so nested
    // objects, lists and collections share one limit: depth 32 passes, 33 throws.
    void Deeper(int depth) const {
        if (depth > MaximumDepth)
            throw TStreamFault("nested too deep");
    }

    // The root object fills the view; its children are read and dropped.
    void ReadObject(TStreamListView *view, int depth) {
        Deeper(depth);
        // Peeked, not read: without a prefix this byte is already the length of the class name.
        if ((m_In.Peek("object") & PrefixMask) == PrefixMask) {
            const std::uint8_t flags = m_In.Byte() & ~PrefixMask;
            // The position is consumed and dropped; left unread, its bytes would be taken for the
            // class name.
            if (flags & ChildPosFlag)
                ReadInteger();
        }
        const QString className = m_In.ShortString("class name");
        const QString name = m_In.ShortString("object name");
        if (view) {
            view->ClassName = className;
            view->Name = name;
        }
        for (QString property = m_In.ShortString("property name"); !property.isEmpty();
             property = m_In.ShortString("property name")) {
            // A "Columns" value of another type falls through to the plain ReadValue below and is
            // ignored, leaving the columns empty. The type byte is taken here because
            // ReadCollection expects to start behind it.
            if (view && property == QLatin1String("Columns") && m_In.Peek() == vaCollection) {
                m_In.Byte();
                ReadColumns(*view, depth + 1);
            } else if (view && property == QLatin1String("Items.ItemData")) {
                const TValue value = ReadValue(depth + 1);
                if (value.Type != vaBinary)
                    throw TStreamFault("item data is not binary");
                QString error;
                // ReadItemData reports failure by result, so its text is thrown again to stop the
                // whole read instead of giving a view without its rows.
                if (!TComponentStream::ReadItemData(value.Binary, view->Items, error))
                    throw TStreamFault(error.toStdString());
            } else {
                ReadValue(depth + 1);
            }
        }
        // A nonzero byte starts a child, being either its prefix or its class name length.
        // Children get a null view, so a "Columns" property inside one cannot overwrite the
        // root's.
        while (m_In.Peek("children") != vaNull)
            ReadObject(nullptr, depth + 1);
        m_In.Byte();
    }

    std::int64_t ReadInteger() {
        switch (m_In.Byte("integer")) {
        case vaInt8:
            return static_cast<std::int8_t>(m_In.Byte("integer"));
        case vaInt16:
            return m_In.I16("integer");
        case vaInt32:
            return m_In.I32("integer");
        default:
            throw TStreamFault("integer expected");
        }
    }

    void ReadColumns(TStreamListView &view, int depth) {
        view.Columns.clear();
        // The column is appended when its item starts, before any property arrives, so back()
        // below is valid and a column without a stored width keeps the default from TStreamColumn.
        const auto item = [&] { view.Columns.emplace_back(); };
        const auto property = [&](const QString &name, const TValue &value) {
            TStreamColumn &column = view.Columns.back();
            if (name == QLatin1String("Caption"))
                column.Caption = value.Text;
            else if (name == QLatin1String("Width") && IsInteger(value.Type))
                column.Width = static_cast<int>(value.Integer);
        };
        ReadCollection(depth, item, property);
    }

    // Items until a 0 byte; an item is an optional index, then a list of properties until an empty
    // name. The type byte has been read.
    using TItemStart = std::function<void()>;
    using TItemProperty = std::function<void(const QString &name, const TValue &value)>;
    // Drives both uses of a collection: item runs once at the start of each entry and property
    // once for each named value in it. ReadColumns stores what it gets, while ReadValue passes
    // empty callbacks to step over a collection.
    void ReadCollection(int depth, const TItemStart &item, const TItemProperty &property) {
        Deeper(depth);
        while (m_In.Peek("collection") != vaNull) {
            // The optional index can be told from the start of an item by its type byte: 2, 3 or 4
            // is an integer, 1 opens the item. The index is dropped, so items keep the order in
            // which they are stored.
            const std::uint8_t next = m_In.Peek();
            if (next == vaInt8 || next == vaInt16 || next == vaInt32)
                ReadInteger();
            if (m_In.Byte("collection item") != vaList)
                throw TStreamFault("collection item expected");
            item();
            for (QString name = m_In.ShortString("property name"); !name.isEmpty();
                 name = m_In.ShortString("property name")) {
                const TValue value = ReadValue(depth + 1);
                property(name, value);
            }
        }
        m_In.Byte();
    }

    static bool IsInteger(std::uint8_t type) {
        return type == vaInt8 || type == vaInt16 || type == vaInt32 || type == vaInt64;
    }

    // Reads a type byte and exactly the bytes that belong to it. One byte too many or too few
    // would shift the rest of the stream, so a type without a known size is a fault rather than
    // something to skip.
    TValue ReadValue(int depth) {
        Deeper(depth);
        TValue value;
        value.Type = m_In.Byte("value type");
        switch (value.Type) {
        case vaNull:
        case vaFalse:
        case vaTrue:
        case vaNil:
            break;
        case vaList:
            while (m_In.Peek("list") != vaNull)
                ReadValue(depth + 1);
            m_In.Byte();
            break;
        case vaInt8:
            value.Integer = static_cast<std::int8_t>(m_In.Byte());
            break;
        case vaInt16:
            value.Integer = m_In.I16();
            break;
        case vaInt32:
            value.Integer = m_In.I32();
            break;
        case vaInt64: {
            // The low half is stored first; two statements fix the order of the reads, which a
            // single expression would not.
            const std::uint64_t low = m_In.U32();
            const std::uint64_t high = m_In.U32();
            value.Integer = static_cast<std::int64_t>(low | high << 32);
            break;
        }
        case vaExtended:
            m_In.Skip(10, "extended");
            break;
        case vaSingle:
            m_In.Skip(4, "single");
            break;
        case vaCurrency:
        case vaDate:
        case vaDouble:
            m_In.Skip(8, "number");
            break;
        case vaString:
        case vaIdent:
            value.Text = m_In.ShortString("string");
            break;
        case vaLString:
            value.Text = QString::fromLatin1(m_In.Bytes(m_In.Length(1, "string"), "string"));
            break;
        case vaUTF8String:
            value.Text = QString::fromUtf8(m_In.Bytes(m_In.Length(1, "string"), "string"));
            break;
        case vaWString: {
            value.Text = Utf16LEToText(m_In.Bytes(m_In.Length(2, "wide string"), "wide string"));
            break;
        }
        case vaBinary:
            value.Binary = m_In.Bytes(m_In.Length(1, "binary"), "binary");
            break;
        case vaSet:
            // A set is a run of element names closed by an empty one; the condition does the
            // reading, so the body has nothing to do.
            while (!m_In.ShortString("set").isEmpty()) {
            }
            break;
        case vaCollection:
            ReadCollection(
                depth, [] {}, [](const QString &, const TValue &) {});
            break;
        default:
            throw TStreamFault("unknown value type " + std::to_string(value.Type));
        }
        return value;
    }

    TReader m_In;
};

// ---- Writing ----

class TWriter {
public:
    void Byte(std::uint8_t v) { m_Out.append(static_cast<char>(v)); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            Byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void ShortString(const QByteArray &text) {
        // The length has to fit its single byte, so 255 is the longest text that can be stored
        // this way.
        const QByteArray cut = text.left(255);
        Byte(static_cast<std::uint8_t>(cut.size()));
        m_Out.append(cut);
    }
    void ShortWideString(const QString &text) {
        // A text of 300 units is cut to 255, or to 254 when the last unit kept would be the first
        // half of a pair. The length byte counts units, not bytes, as ShortWideString in TReader
        // expects.
        qsizetype length = std::min<qsizetype>(text.size(), TComponentStream::MaximumItemText);
        // Never half a surrogate pair.
        if (length < text.size() && length > 0 && text.at(length - 1).isHighSurrogate())
            --length;
        Byte(static_cast<std::uint8_t>(length));
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t unit = text.at(i).unicode();
            Byte(static_cast<std::uint8_t>(unit));
            Byte(static_cast<std::uint8_t>(unit >> 8));
        }
    }
    // The smallest integer type that holds it.
    void Integer(std::int32_t v) {
        // Width 50 becomes the bytes 02 32, and 200 no longer fits a signed byte, so it becomes 03
        // C8 00. ReadInteger and ReadValue extend the sign when reading these back.
        if (v >= -128 && v <= 127) {
            Byte(vaInt8);
            Byte(static_cast<std::uint8_t>(v));
        } else if (v >= -32768 && v <= 32767) {
            Byte(vaInt16);
            Byte(static_cast<std::uint8_t>(v));
            Byte(static_cast<std::uint8_t>(v >> 8));
        } else {
            Byte(vaInt32);
            I32(v);
        }
    }
    // ASCII as an 8-bit string, anything else in UTF-8, as the streaming does.
    void String(const QString &text) {
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        const QByteArray bytes = text.toUtf8();
        // For ASCII text the UTF-8 bytes equal the characters, so they can go out under an 8-bit
        // type. The 255 limit keeps ShortString from cutting; a longer text takes the form with a
        // 4-byte length.
        if (ascii && bytes.size() <= 255) {
            Byte(vaString);
            ShortString(bytes);
            return;
        }
        Byte(ascii ? vaLString : vaUTF8String);
        U32(static_cast<std::uint32_t>(bytes.size()));
        m_Out.append(bytes);
    }
    void Append(const QByteArray &bytes) { m_Out.append(bytes); }
    QByteArray &Out() { return m_Out; }

private:
    QByteArray m_Out;
};

// Decodes the row block in any of its three layouts. Layout 1 has no group number, and layouts 1
// and 3 keep the sub-item images behind all rows instead of beside each text. The rows gather in a
// local vector, so items changes only once the block has been read to its end.
void ReadItemDataInto(TReader &in, std::vector<TStreamListItem> &items) {
    const std::uint8_t layout = in.Byte("item data layout");
    if (layout != 1 && layout != 3 && layout != 5)
        throw TStreamFault("unknown item data layout " + std::to_string(layout));
    // The stored size is passed over; the reads are bounded by the real length of the data.
    in.U32("item data size");
    const std::uint32_t count = in.U32("row count");
    // The smallest row: four integers, the data value and an empty caption.
    const qsizetype smallest = 5 * 4 + 1 + (layout == 1 ? 0 : 4);
    if (count > static_cast<std::uint64_t>(in.Left()) / smallest)
        throw TStreamFault("row count beyond the data");
    std::vector<TStreamListItem> rows;
    for (std::uint32_t r = 0; r < count; ++r) {
        TStreamListItem item;
        item.ImageIndex = in.I32("row");
        item.StateIndex = in.I32("row");
        item.OverlayIndex = in.I32("row");
        const std::uint32_t subItems = in.U32("row");
        if (layout != 1)
            item.GroupId = in.I32("row");
        item.Data = in.U32("row");
        item.Caption = in.ShortWideString("caption");
        // A sub-item takes at least its length byte, so a count above the bytes left cannot be
        // met.
        if (subItems > static_cast<std::uint64_t>(in.Left()))
            throw TStreamFault("sub-item count beyond the data");
        for (std::uint32_t s = 0; s < subItems; ++s) {
            item.SubItems.append(in.ShortWideString("sub-item"));
            // In the older layouts -1 holds the place, giving the vector its final size for the
            // pass after the rows.
            item.SubItemImages.push_back(layout == 5 ? in.I32("sub-item image") : -1);
        }
        rows.push_back(std::move(item));
    }
    // The trailing images are 16-bit and follow in row order, then sub-item order, so this pass
    // must visit them in the same order the loop above created them.
    if (layout != 5)
        for (TStreamListItem &item : rows)
            for (std::int32_t &image : item.SubItemImages)
                image = in.I16("sub-item image");
    items = std::move(rows);
}

} // namespace

bool TComponentStream::ReadItemData(const QByteArray &data, std::vector<TStreamListItem> &items,
                                    QString &error) {
    try {
        TReader in(data);
        ReadItemDataInto(in, items);
        return true;
    } catch (const TStreamFault &fault) {
        error = QString::fromStdString(fault.what());
        return false;
    }
}

bool TComponentStream::ReadListView(const QByteArray &bytes, TStreamListView &view, QString &error) {
    if (bytes.size() > MaximumSize) {
        error = QStringLiteral("larger than a list view");
        return false;
    }
    try {
        TStreamListView read;
        TStreamReader(bytes).ReadRoot(read);
        view = std::move(read);
        return true;
    } catch (const TStreamFault &fault) {
        error = QString::fromStdString(fault.what());
        return false;
    }
}

QByteArray TComponentStream::WriteItemData(const std::vector<TStreamListItem> &items) {
    TWriter out;
    out.Byte(ItemDataLayout);
    // The size is known only when the rows are written, so four bytes are reserved at offset 1,
    // right behind the layout byte.
    out.U32(0); // the size, filled in below
    out.U32(static_cast<std::uint32_t>(items.size()));
    for (const TStreamListItem &item : items) {
        out.I32(item.ImageIndex);
        out.I32(item.StateIndex);
        out.I32(item.OverlayIndex);
        out.U32(static_cast<std::uint32_t>(item.SubItems.size()));
        out.I32(item.GroupId);
        out.U32(item.Data);
        out.ShortWideString(item.Caption);
        for (qsizetype s = 0; s < item.SubItems.size(); ++s) {
            out.ShortWideString(item.SubItems.at(s));
            // The reader takes an image number after each sub-item text, so one is written even
            // when the vector is shorter than the list.
            out.I32(static_cast<std::size_t>(s) < item.SubItemImages.size() ? item.SubItemImages[s] : -1);
        }
    }
    QByteArray &bytes = out.Out();
    // The size counts the whole block, including the layout byte and the size field itself:
    // without rows it is 1 + 4 + 4 = 9.
    const auto size = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[1 + i] = static_cast<char>(size >> (8 * i));
    return bytes;
}

QByteArray TComponentStream::WriteListView(const TStreamListView &view) {
    TWriter out;
    out.Append(QByteArray(Signature, 4));
    out.ShortString(IsStreamableClassName(view.ClassName) ? view.ClassName.toLatin1()
                                                          : QByteArray(DefaultClassName));
    out.ShortString(view.Name.toLatin1());
    out.ShortString("Columns");
    out.Byte(vaCollection);
    for (const TStreamColumn &column : view.Columns) {
        out.Byte(vaList);
        // An empty caption is left out and comes back empty, since that is the default of a new
        // column.
        if (!column.Caption.isEmpty()) {
            out.ShortString("Caption");
            out.String(column.Caption);
        }
        out.ShortString("Width");
        out.Integer(column.Width);
        // Ends this column's properties as an empty name; the zero byte after the loop then ends
        // the collection. Dropping either would make the reader take following bytes for more
        // properties or items.
        out.Byte(vaNull);
    }
    out.Byte(vaNull);
    // Built as a separate block first because its byte count has to stand in front of it.
    const QByteArray items = WriteItemData(view.Items);
    out.ShortString("Items.ItemData");
    out.Byte(vaBinary);
    out.U32(static_cast<std::uint32_t>(items.size()));
    out.Append(items);
    out.Byte(vaNull); // end of properties
    out.Byte(vaNull); // no children
    return out.Out();
}
