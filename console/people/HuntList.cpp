/*
 * Turns the hunt-list reply into hunt-group entries and holds them. The field functions share a
 * cursor that only moves forward: past line breaks, through the fields, then over the rest of the
 * line. ParseHuntList uses them to fill a separate list, and ProcessParsed merges that into the
 * held groups by number or replaces them with it. As parsing ends before the held list is touched,
 * a bad reply throws without changing it.
 */
#include "console/people/HuntList.h"

#include "engine/CommaFieldReader.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

constexpr int HuntListFields = 8;

bool IsLineBreak(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

// One character of the buffer size is kept for the terminator, so 64 allows 63; a size of 0 or
// less gives the limit 0, not a negative one.
QString ReadHuntListField(const QString &text, int &cursor, int bufferSize) {
    TCommaFieldReader reader(text, cursor);
    QString field = reader.ReadText(std::max(0, bufferSize - 1));
    cursor = reader.Position();
    return field;
}

// A quoted field needs the scratch string, so use the view only while both the text and the
// scratch string stay alive and unchanged.
QStringView ReadHuntListFieldView(QStringView text, int &cursor, QString &scratch, int bufferSize) {
    return TCommaFieldReader::ReadView(text, cursor, std::max(0, bufferSize - 1), scratch);
}

bool SkipHuntListLineBreaks(QStringView text, int &cursor) {
    const int length = static_cast<int>(text.size());
    while (cursor < length && IsLineBreak(text.at(cursor)))
        ++cursor;
    return cursor < length;
}

// The line break itself is left for SkipHuntListLineBreaks, which also tells whether another line
// follows.
void SkipHuntListLineRest(QStringView text, int &cursor) {
    const int length = static_cast<int>(text.size());
    while (cursor < length && !IsLineBreak(text.at(cursor)))
        ++cursor;
}

QString HuntListReplyText(const QString &text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

THuntListEntry::THuntListEntry(const QString &name, const QString &number, int value4, int serviceState,
                               int value6, int value7, int newMessages, bool queueFlag)
    : m_Name(name), m_Number(number), m_Value4(value4), m_ServiceState(serviceState), m_Value6(value6),
      m_Value7(value7), m_NewMessages(newMessages), m_QueueFlag(queueFlag) {}

// The number is left out because ParseHuntList and Merge have found this entry by it.
void THuntListEntry::Update(const THuntListEntry &from) {
    m_Name = from.m_Name;
    m_Value4 = from.m_Value4;
    m_ServiceState = from.m_ServiceState;
    m_Value6 = from.m_Value6;
    m_Value7 = from.m_Value7;
    m_NewMessages = from.m_NewMessages;
    m_QueueFlag = from.m_QueueFlag;
}

THuntList::THuntList(bool keepsGroups) : m_KeepsGroups(keepsGroups) {}

THuntList::~THuntList() {
    Clear();
}

void THuntList::Clear() {
    m_Ready = false;
    while (!m_Entries.empty())
        m_Entries.pop_back();
}

// Entries live on the heap, so pointers to them survive the growth of the vector; the index in
// ParseHuntList relies on this.
void THuntList::Append(std::unique_ptr<THuntListEntry> entry) {
    m_Entries.push_back(std::move(entry));
}

void THuntList::AddEntry(const QString &name, const QString &number, int value4, int serviceState, int value6,
                         int value7, int newMessages, bool queueFlag) {
    Append(std::make_unique<THuntListEntry>(name, number, value4, serviceState, value6, value7, newMessages,
                                            queueFlag));
}

// The list stays the owner: the pointer is good until the entries are cleared or a reply replaces
// them.
THuntListEntry *THuntList::GetEntry(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_Entries[static_cast<std::size_t>(index)].get();
}

THuntListEntry *THuntList::FindByName(const QString &name) const {
    for (const auto &entry : m_Entries)
        if (entry->Name().compare(name, Qt::CaseInsensitive) == 0)
            return entry.get();
    return nullptr;
}

THuntListEntry *THuntList::FindByNumber(const QString &number) const {
    for (const auto &entry : m_Entries)
        if (entry->Number() == number)
            return entry.get();
    return nullptr;
}

// Blanks are allowed only in front: "  -12" gives -12, while an empty field, "+", "12 " and "1.5"
// throw.
int THuntList::ToInteger(const QString &field) {
    const auto refuse = [&field]() -> int {
        throw std::invalid_argument("'" + field.toStdString() + "' is not a valid integer value");
    };
    const int length = static_cast<int>(field.size());
    int i = 0;
    while (i < length && field.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < length && (field.at(i) == QLatin1Char('-') || field.at(i) == QLatin1Char('+'))) {
        negative = field.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == length)
        return refuse();
    long long value = 0;
    for (; i < length; ++i) {
        const QChar c = field.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return refuse();
        value = value * 10 + (c.unicode() - u'0');
        // Checking after each digit keeps the 64-bit value from overflowing. 2147483648 still
        // passes here because with a minus sign it is the smallest int; without one the range
        // check below refuses it.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return refuse();
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return refuse();
    return static_cast<int>(value);
}

void THuntList::ParseHuntList(const QString &reply, THuntList &into) {
    const QString text = HuntListReplyText(reply);
    // Index by number, so that a long reply does not search the list once per line.
    QHash<QString, THuntListEntry *> byNumber;
    int cursor = 0;
    while (SkipHuntListLineBreaks(text, cursor)) {
        // Reading does not go past a line break, so the line "Sales,500" leaves the last six
        // fields empty and ToInteger throws on the third.
        QString fields[HuntListFields];
        for (QString &field : fields)
            field = ReadHuntListField(text, cursor);
        // Whatever follows the eighth field is dropped, or it would be read as another line.
        SkipHuntListLineRest(text, cursor);

        const int queue = ToInteger(fields[2]);
        auto entry = std::make_unique<THuntListEntry>(fields[0], fields[1], ToInteger(fields[3]),
                                                      ToInteger(fields[4]), ToInteger(fields[5]),
                                                      ToInteger(fields[6]), ToInteger(fields[7]), queue != 0);
        if (THuntListEntry *known = byNumber.value(entry->Number())) {
            known->Update(*entry);
        } else {
            // The pointer has to be taken before the move, which leaves entry null.
            byNumber.insert(entry->Number(), entry.get());
            into.Append(std::move(entry));
        }
    }
}

// Known groups are updated in place and keep their position and address; new ones are copied to
// the end, and groups absent from the reply stay.
void THuntList::Merge(const THuntList &from) {
    for (const auto &entry : from.m_Entries) {
        if (THuntListEntry *known = FindByNumber(entry->Number()))
            known->Update(*entry);
        else
            AddEntry(entry->Name(), entry->Number(), entry->Value4(), entry->ServiceState(), entry->Value6(),
                     entry->Value7(), entry->NewMessages(), entry->QueueFlag());
    }
}

// The length only decides whether the reply counts as empty; the text is not cut to it.
void THuntList::ProcessHuntList(const QString &text, int length) {
    if (length <= 0) {
        ProcessParsed(THuntList(), length);
        return;
    }
    // Read into a list of its own first: a reply that fails half way changes nothing.
    THuntList parsed;
    ParseHuntList(text, parsed);
    ProcessParsed(parsed, length);
}

void THuntList::ProcessParsed(const THuntList &parsed, int length) {
    if (length <= 0) {
        if (!m_KeepsGroups)
            Clear();
        return;
    }
    if (m_KeepsGroups) {
        Merge(parsed);
    } else {
        // This frees the old entries, so pointers handed out earlier end here. The new ones are
        // copied because the parsed list is const and keeps its own.
        m_Entries.clear();
        m_Entries.reserve(parsed.m_Entries.size());
        for (const auto &entry : parsed.m_Entries)
            m_Entries.push_back(std::make_unique<THuntListEntry>(*entry));
    }
    // A reply of positive length sets this even if it held no groups.
    m_Ready = true;
}
