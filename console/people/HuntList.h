#pragma once
// The phone system's hunt groups, filled from the "nasystemw/hunt_list" reply, and the field reader
// that the list replies (hunt list, user list) share.
//
// Reply text: one group a line; lines end with CR, LF or any run of them, empty lines are skipped and
// the text ends at its first NUL. A line holds eight comma-separated fields: name, number, queue
// flag, value 4, service state, value 6, value 7, new messages; fields 3 to 8 are decimal integers.
#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// Buffer of one field in characters, its terminator included: a longer field keeps its first 63.
constexpr int HuntListFieldBuffer = 64;

// Reads one field from the cursor up to the end of the text, CR, LF or a comma outside quotes. A
// double quote switches quoting on and off and is not copied; the comma that ended the field is
// skipped, CR and LF are left for the line skip. Characters beyond bufferSize - 1 are read and
// dropped, so the next field starts in the right place.
QString ReadHuntListField(const QString &text, int &cursor, int bufferSize = HuntListFieldBuffer);
// The same field as a view, with no copy unless it is quoted (TCommaFieldReader::ReadView).
QStringView ReadHuntListFieldView(QStringView text, int &cursor, QString &scratch,
                                  int bufferSize = HuntListFieldBuffer);
// Moves the cursor past CR and LF characters; false when the text has ended.
bool SkipHuntListLineBreaks(QStringView text, int &cursor);
// Moves the cursor to the CR or LF that ends the line (or to the end of the text).
void SkipHuntListLineRest(QStringView text, int &cursor);
// The text up to its first NUL.
QString HuntListReplyText(const QString &text);

class THuntListEntry {
public:
    THuntListEntry(const QString &name, const QString &number, int value4, int serviceState, int value6,
                   int value7, int newMessages, bool queueFlag);

    QString Name() const { return m_Name; }
    QString Number() const { return m_Number; }
    int Value4() const { return m_Value4; }
    // 0 out of service, 1 in service, 2 night service.
    int ServiceState() const { return m_ServiceState; }
    int Value6() const { return m_Value6; }
    int Value7() const { return m_Value7; }
    int NewMessages() const { return m_NewMessages; }
    // Only groups with this flag are offered as queues.
    bool QueueFlag() const { return m_QueueFlag; }

    // Everything but the number, which is the key of a group.
    void Update(const THuntListEntry &from);

private:
    QString m_Name;
    QString m_Number;
    int m_Value4;
    int m_ServiceState;
    int m_Value6;
    int m_Value7;
    int m_NewMessages;
    bool m_QueueFlag;
};

class THuntList {
public:
    // A list that keeps groups (the main window's temporary list) merges every reply into what it
    // holds and never loses a group; any other list holds exactly the groups of the latest reply.
    explicit THuntList(bool keepsGroups = false);
    ~THuntList();
    THuntList(const THuntList &) = delete;
    THuntList &operator=(const THuntList &) = delete;

    bool Ready() const { return m_Ready; }
    void SetReady(bool ready) { m_Ready = ready; }
    int Count() const { return static_cast<int>(m_Entries.size()); }

    // Ready false, then every entry freed.
    void Clear();
    void AddEntry(const QString &name, const QString &number, int value4, int serviceState, int value6,
                  int value7, int newMessages, bool queueFlag);
    // Null out of range.
    THuntListEntry *GetEntry(int index) const;
    // Ignoring letter case.
    THuntListEntry *FindByName(const QString &name) const;
    // Exact.
    THuntListEntry *FindByNumber(const QString &number) const;

    // Applies a hunt-list reply to this list only. The whole reply is read first; a field 3 to 8
    // that is not a decimal integer (a short line too) throws std::invalid_argument and leaves the
    // list as it was. A reply of length 0 (or less) empties a list that does not keep groups and leaves a
    // keeping list alone; neither sets Ready. Otherwise Ready is set.
    void ProcessHuntList(const QString &text, int length);
    // The same with the reply read already (ParseHuntList, in any thread).
    void ProcessParsed(const THuntList &parsed, int length);

    // Reads the reply into an empty list, a repeated number updating its first entry in place;
    // throws as ProcessHuntList does.
    static void ParseHuntList(const QString &text, THuntList &into);
    // The strict conversion: optional leading blanks, an optional sign and decimal
    // digits within 32 bits; anything else throws std::invalid_argument.
    static int ToInteger(const QString &field);

private:
    void Append(std::unique_ptr<THuntListEntry> entry);
    void Merge(const THuntList &from);

    bool m_KeepsGroups;
    bool m_Ready = false;
    std::vector<std::unique_ptr<THuntListEntry>> m_Entries;
};
