#pragma once
// A string list: lines with optional Name=Value form, comma text, sorting and
// duplicate handling, each line with an optional object pointer (not owned).
#include "platform/TextEncoding.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;
    virtual ~TStringList() = default;

    int Count() const { return static_cast<int>(m_Items.size()); }
    // Out of range reads give an empty text (a null object); out of range changes throw
    // std::out_of_range("List index out of bounds (n)"). Changing a line in place, Insert and Move
    // throw std::runtime_error("Operation not allowed on sorted list") on a sorted list.
    QString Strings(int index) const;
    void SetStrings(int index, const QString &s);
    QString operator[](int index) const { return Strings(index); }
    void *Objects(int index) const;
    void SetObjects(int index, void *obj);

    // Returns the index of the new line; with Sorted and dupIgnore an existing line's index;
    // with dupError throws std::runtime_error("List does not allow duplicates").
    int Add(const QString &s);
    int AddObject(const QString &s, void *obj);
    void Insert(int index, const QString &s);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    void AddStrings(const TStringList &other);
    void Assign(const TStringList &other);

    // Finds honour CaseSensitive (false by default).
    int IndexOf(const QString &s) const;
    int IndexOfName(const QString &name) const;
    int IndexOfObject(void *obj) const;
    // Binary search when Sorted; linear otherwise. Returns whether found; index is the position it is
    // or would be at.
    bool Find(const QString &s, int &index) const;

    // "Name=Value" lines (the separator is '=').
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString &name) const;
    // An empty value deletes the line. On a sorted list the new line
    // takes its sorted place.
    void SetValues(const QString &name, const QString &value);

    bool Sorted() const { return m_Sorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return m_Duplicates; }
    void SetDuplicates(TDuplicates d) { m_Duplicates = d; }
    bool CaseSensitive() const { return m_CaseSensitive; }
    void SetCaseSensitive(bool cs);
    // Both do nothing on a sorted list, which keeps its order. The comparison gets line indexes.
    void Sort();
    void CustomSort(const std::function<int(const TStringList &, int, int)> &compare);

    QChar Delimiter() const { return m_Delimiter; }
    void SetDelimiter(QChar c) { m_Delimiter = c; }
    QChar QuoteChar() const { return m_QuoteChar; }
    void SetQuoteChar(QChar c) { m_QuoteChar = c; }
    bool StrictDelimiter() const { return m_StrictDelimiter; }
    void SetStrictDelimiter(bool b) { m_StrictDelimiter = b; }

    // Lines joined by ',' ; a line with a blank, comma, quote or control character is double-quoted
    // with quotes doubled; a single empty line gives "\"\"". Setting splits on commas and (unless
    // StrictDelimiter) blanks; an empty text gives an empty list.
    QString CommaText() const;
    void SetCommaText(const QString &text);
    // As comma text with Delimiter and QuoteChar; with StrictDelimiter blanks are neither split on
    // nor quoted.
    QString DelimitedText() const;
    void SetDelimitedText(const QString &text);
    // Lines joined by "\r\n" with a trailing one; setting splits on CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString &text);

    bool LoadFromFile(const QString &path, TTextEncoding fallback = TTextEncoding::Default);
    bool SaveToFile(const QString &path, TTextEncoding encoding = TTextEncoding::Default) const;
    // The encoding the last LoadFromFile found (pass it to SaveToFile to keep the file's encoding).
    TTextEncoding LoadedEncoding() const { return m_LoadedEncoding; }

    QStringList ToQStringList() const;

private:
    struct Item {
        QString Text;
        void *Object = nullptr;
    };
    int Compare(const QString &a, const QString &b) const;
    void CheckIndex(int index, int count) const;
    void CheckNotSorted() const;
    void SortWith(const std::function<int(int, int)> &compare);
    QString Joined(QChar delimiter, QChar quote, bool quoteBlanks) const;
    void Split(const QString &text, QChar delimiter, QChar quote);
    std::vector<Item> m_Items;
    bool m_Sorted = false;
    bool m_CaseSensitive = false;
    bool m_StrictDelimiter = false;
    TDuplicates m_Duplicates = TDuplicates::dupIgnore;
    QChar m_Delimiter = QLatin1Char(',');
    QChar m_QuoteChar = QLatin1Char('"');
    TTextEncoding m_LoadedEncoding = TTextEncoding::Default;
};

// The lines of a text as SetText reads them: broken at CR LF, CR or LF, a last line break opening no
// further line. Any UTF-16 units, lone surrogates too, are kept as they are.
QStringList TextLines(const QString &text);
