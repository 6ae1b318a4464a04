/*
 * Keeps an ordered list of text lines, each with a caller's pointer, and converts it to and from
 * delimited text, line-broken text and files. On a sorted list Find gives AddObject its position
 * and IndexOf its match by binary search, so the lines must stay in the order Compare defines. The
 * parsers clear the list and pass their lines through Add, so sorting and duplicate handling apply
 * to parsed text too.
 */
#include "platform/StringList.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace {

const QChar kSeparator = QLatin1Char('=');

bool IsBlankOrControl(QChar c) {
    // Covers U+0000 to U+0020, so tab, CR and LF count as blanks but the no-break space U+00A0
    // does not.
    return c.unicode() <= ' ';
}

} // namespace

int TStringList::Compare(const QString &a, const QString &b) const {
    return QString::compare(a, b, m_CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// The caller gives the bound, so Insert can pass Count() + 1 and accept the position just past the
// last line.
void TStringList::CheckIndex(int index, int count) const {
    if (index < 0 || index >= count)
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

void TStringList::CheckNotSorted() const {
    if (m_Sorted)
        throw std::runtime_error("Operation not allowed on sorted list");
}

QString TStringList::Strings(int index) const {
    if (index < 0 || index >= Count())
        return QString();
    return m_Items[static_cast<size_t>(index)].Text;
}

void TStringList::SetStrings(int index, const QString &s) {
    CheckNotSorted();
    CheckIndex(index, Count());
    m_Items[static_cast<size_t>(index)].Text = s;
}

void *TStringList::Objects(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_Items[static_cast<size_t>(index)].Object;
}

void TStringList::SetObjects(int index, void *obj) {
    CheckIndex(index, Count());
    m_Items[static_cast<size_t>(index)].Object = obj;
}

int TStringList::Add(const QString &s) {
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const QString &s, void *obj) {
    int index = Count();
    if (m_Sorted) {
        if (Find(s, index)) {
            // With dupIgnore the existing line keeps its own object, and obj is not stored.
            if (m_Duplicates == TDuplicates::dupIgnore)
                return index;
            if (m_Duplicates == TDuplicates::dupError)
                throw std::runtime_error("List does not allow duplicates");
        }
    }
    m_Items.insert(m_Items.begin() + index, Item{s, obj});
    return index;
}

void TStringList::Insert(int index, const QString &s) {
    CheckNotSorted();
    CheckIndex(index, Count() + 1);
    m_Items.insert(m_Items.begin() + index, Item{s, nullptr});
}

// Allowed on a sorted list, since removing a line leaves the others in order.
void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    m_Items.erase(m_Items.begin() + index);
}

void TStringList::Clear() {
    m_Items.clear();
}

void TStringList::Exchange(int a, int b) {
    CheckIndex(a, Count());
    CheckIndex(b, Count());
    std::swap(m_Items[static_cast<size_t>(a)], m_Items[static_cast<size_t>(b)]);
}

void TStringList::Move(int from, int to) {
    if (from == to)
        return;
    CheckNotSorted();
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    // `to` is the position after the removal: moving 0 to 2 in A, B, C leaves B, C, then inserts A
    // at 2 and gives B, C, A.
    Item item = m_Items[static_cast<size_t>(from)];
    m_Items.erase(m_Items.begin() + from);
    m_Items.insert(m_Items.begin() + to, item);
}

void TStringList::AddStrings(const TStringList &other) {
    if (&other == this) {
        // The copy is needed: adding to this list would change `other` while it is read.
        const TStringList copy = other; // NOLINT(performance-unnecessary-copy-initialization)
        AddStrings(copy);
        return;
    }
    for (const Item &item : other.m_Items)
        AddObject(item.Text, item.Object);
}

// Sorted, Duplicates and CaseSensitive stay those of this list, so the lines may end up reordered
// or fewer. Without the self check Clear would empty the source.
void TStringList::Assign(const TStringList &other) {
    if (&other == this)
        return;
    Clear();
    m_Delimiter = other.m_Delimiter;
    m_QuoteChar = other.m_QuoteChar;
    m_StrictDelimiter = other.m_StrictDelimiter;
    AddStrings(other);
}

int TStringList::IndexOf(const QString &s) const {
    if (m_Sorted) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (Compare(m_Items[static_cast<size_t>(i)].Text, s) == 0)
            return i;
    return -1;
}

// Scans even a sorted list, whose order is that of whole lines and not of names. The first '='
// separates: "a=b=c" has the name "a", and "=x" an empty one.
int TStringList::IndexOfName(const QString &name) const {
    for (int i = 0; i < Count(); ++i) {
        const QString &text = m_Items[static_cast<size_t>(i)].Text;
        const qsizetype sep = text.indexOf(kSeparator);
        if (sep >= 0 && Compare(text.left(sep), name) == 0)
            return i;
    }
    return -1;
}

int TStringList::IndexOfObject(void *obj) const {
    for (int i = 0; i < Count(); ++i)
        if (m_Items[static_cast<size_t>(i)].Object == obj)
            return i;
    return -1;
}

bool TStringList::Find(const QString &s, int &index) const {
    // IndexOf calls back only on a sorted list, so the two cannot recurse endlessly. A miss gives
    // Count(), where Add would append.
    if (!m_Sorted) {
        index = IndexOf(s);
        if (index >= 0)
            return true;
        index = Count();
        return false;
    }
    // With duplicates accepted the search goes on to the first of equal lines.
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = Compare(m_Items[static_cast<size_t>(mid)].Text, s);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // This puts low above high and ends the loop on the match. With dupAccept the
                // search goes on to the left: for b in a, b, b, c, mid 1 matches, high becomes 0,
                // mid 0 is smaller and low ends at 1.
                if (m_Duplicates != TDuplicates::dupAccept)
                    low = mid;
            }
        }
    }
    // On a miss low is at the first line greater than s, or at Count() when there is none.
    index = low;
    return found;
}

QString TStringList::Names(int index) const {
    const QString text = Strings(index);
    const qsizetype sep = text.indexOf(kSeparator);
    return sep >= 0 ? text.left(sep) : QString();
}

QString TStringList::ValueFromIndex(int index) const {
    const QString text = Strings(index);
    const qsizetype sep = text.indexOf(kSeparator);
    return sep >= 0 ? text.mid(sep + 1) : QString();
}

QString TStringList::Values(const QString &name) const {
    const int index = IndexOfName(name);
    return index >= 0 ? ValueFromIndex(index) : QString();
}

void TStringList::SetValues(const QString &name, const QString &value) {
    const int index = IndexOfName(name);
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    const QString line = name + kSeparator + value;
    if (index < 0) {
        Add(line);
    } else if (m_Sorted) {
        // Read before Delete so that the new line can carry it. Changing the text in place could
        // break the order that Find relies on.
        void *obj = Objects(index);
        Delete(index);
        AddObject(line, obj);
    } else {
        m_Items[static_cast<size_t>(index)].Text = line;
    }
}

// Sorts indexes and rebuilds the items at the end, so m_Items stays unchanged while compare looks
// lines up by index. For c, a, b the order becomes 1, 2, 0. Lines that compare equal keep their
// relative order.
void TStringList::SortWith(const std::function<int(int, int)> &compare) {
    if (Count() < 2)
        return;
    std::vector<int> order(m_Items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(m_Items.size());
    for (int i : order)
        sorted.push_back(m_Items[static_cast<size_t>(i)]);
    m_Items = std::move(sorted);
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == m_Sorted)
        return;
    // Must run before m_Sorted is set, since Sort returns at once on a sorted list.
    if (sorted)
        Sort();
    m_Sorted = sorted;
}

void TStringList::SetCaseSensitive(bool cs) {
    if (cs == m_CaseSensitive)
        return;
    // Set before the sort because Compare reads it. SortWith is called directly, as Sort does
    // nothing on a sorted list.
    m_CaseSensitive = cs;
    // The order of a sorted list depends on the comparison.
    if (m_Sorted)
        SortWith([this](int a, int b) {
            return Compare(m_Items[static_cast<size_t>(a)].Text, m_Items[static_cast<size_t>(b)].Text);
        });
}

void TStringList::Sort() {
    if (m_Sorted)
        return;
    SortWith([this](int a, int b) {
        return Compare(m_Items[static_cast<size_t>(a)].Text, m_Items[static_cast<size_t>(b)].Text);
    });
}

void TStringList::CustomSort(const std::function<int(const TStringList &, int, int)> &compare) {
    if (m_Sorted || !compare)
        return;
    SortWith([this, &compare](int a, int b) { return compare(*this, a, b); });
}

// A single empty line is written as two quotes, because Split would read an empty text back as a
// list without lines.
QString TStringList::Joined(QChar delimiter, QChar quote, bool quoteBlanks) const {
    if (Count() == 1 && m_Items[0].Text.isEmpty())
        return QString(quote) + quote;
    QString result;
    for (size_t i = 0; i < m_Items.size(); ++i) {
        const QString &text = m_Items[i].Text;
        // The quote, the delimiter and U+0000 force quoting in either mode; other blanks and
        // control characters do so only where Split would break a field at them.
        const bool needsQuotes = std::any_of(text.begin(), text.end(), [&](QChar c) {
            return c == quote || c == delimiter || c.unicode() == 0 || (quoteBlanks && IsBlankOrControl(c));
        });
        if (i > 0)
            result += delimiter;
        if (needsQuotes) {
            QString doubled = text;
            doubled.replace(quote, QString(quote) + quote);
            result += quote + doubled + quote;
        } else {
            result += text;
        }
    }
    return result;
}

// Without StrictDelimiter, blanks end a field just as the delimiter does, and those around a
// delimiter are skipped: a b, "c,d" split on commas gives the three lines a, b and c,d. With it,
// blanks are kept as part of the fields.
void TStringList::Split(const QString &text, QChar delimiter, QChar quote) {
    Clear();
    const bool strict = m_StrictDelimiter;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        if (!strict)
            while (p < n && IsBlankOrControl(text[p]))
                ++p;
    };
    skipBlanks();
    while (p < n) {
        QString field;
        if (text[p] == quote) {
            // Quoted field: a doubled quote stands for one; a missing closing quote takes the rest.
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) {
                        field += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p] != delimiter && (strict || !IsBlankOrControl(text[p])))
                ++p;
            // The field may be empty: in "a,,b" the second comma is met at once, which adds an
            // empty line between a and b.
            field = text.mid(start, p - start);
        }
        Add(field);
        skipBlanks();
        if (p < n && text[p] == delimiter) {
            // A delimiter at the very end stands for a last, empty field.
            if (p + 1 == n)
                Add(QString());
            ++p;
            skipBlanks();
        }
    }
}

QString TStringList::CommaText() const {
    return Joined(QLatin1Char(','), QLatin1Char('"'), true);
}

void TStringList::SetCommaText(const QString &text) {
    Split(text, QLatin1Char(','), QLatin1Char('"'));
}

QString TStringList::DelimitedText() const {
    return Joined(m_Delimiter, m_QuoteChar, !m_StrictDelimiter);
}

void TStringList::SetDelimitedText(const QString &text) {
    Split(text, m_Delimiter, m_QuoteChar);
}

QString TStringList::Text() const {
    QString result;
    for (const Item &item : m_Items) {
        result += item.Text;
        result += QLatin1String("\r\n");
    }
    return result;
}

void TStringList::SetText(const QString &text) {
    Clear();
    for (const QString &line : TextLines(text))
        Add(line);
}

// Skipping one CR and then one LF makes CR LF a single break, while LF CR counts as two.
// "a\r\n\nb" gives a, an empty line and b; an empty text gives no lines.
QStringList TextLines(const QString &text) {
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n) {
        const qsizetype start = p;
        while (p < n && text[p] != QLatin1Char('\r') && text[p] != QLatin1Char('\n'))
            ++p;
        lines.append(text.mid(start, p - start));
        if (p < n && text[p] == QLatin1Char('\r'))
            ++p;
        if (p < n && text[p] == QLatin1Char('\n'))
            ++p;
    }
    return lines;
}

bool TStringList::LoadFromFile(const QString &path, TTextEncoding fallback) {
    QString text;
    TTextEncoding found = fallback;
    // A failed read returns before the lines or the remembered encoding are touched.
    if (!ReadTextFile(path, text, fallback, &found))
        return false;
    SetText(text);
    m_LoadedEncoding = found;
    return true;
}

bool TStringList::SaveToFile(const QString &path, TTextEncoding encoding) const {
    return WriteTextFile(path, Text(), encoding);
}

QStringList TStringList::ToQStringList() const {
    QStringList list;
    list.reserve(Count());
    for (const Item &item : m_Items)
        list.append(item.Text);
    return list;
}
