/*
 * Checks the behaviour of TStringList through its public calls: comma and delimited text,
 * name=value lines, sorting and duplicates, line splitting, editing with attached objects, and
 * files. Most tests fill a list, act on it and compare its whole content as a QStringList, so
 * order and empty lines count as much as the values. Writing and parsing comma text have separate
 * tables, because parsing accepts forms that writing does not produce. Each test builds its own
 * lists, so no state passes from one to the next.
 */
#include "platform/StringList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

// Readable failure messages for Qt texts.
static void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}
// A blank follows each quoted item, so an empty list prints as {} while a list with one empty line
// prints as {"" }, which keeps the two apart in a failure message.
static void PrintTo(const QStringList &l, std::ostream *os) {
    *os << '{';
    for (const QString &s : l)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}

namespace {

// Lines go in one by one on a list with default settings, which is unsorted, so they keep the
// given order and repeats stay. Tests that need sorting or case sensitivity switch it on
// afterwards.
TStringList ListOf(const QStringList &lines) {
    TStringList list;
    for (const QString &line : lines)
        list.Add(line);
    return list;
}

// Both comma suites share this type but read it in opposite directions: Lines is the input when
// writing and the expected result when parsing.
struct CommaCase {
    QStringList Lines;
    QString Text;
};

class StringListCommaOut : public ::testing::TestWithParam<CommaCase> {};

TEST_P(StringListCommaOut, QuotesWhereNeeded) {
    EXPECT_EQ(ListOf(GetParam().Lines).CommaText(), GetParam().Text);
}

// A comma, blank, tab or quote inside a line forces quoting, and an inner quote is doubled. A
// single empty line is written as a pair of quotes, because empty text already stands for no
// lines; two empty lines need no quotes, since the comma between them shows both.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringListCommaOut,
    ::testing::Values(CommaCase{{}, ""}, CommaCase{{""}, "\"\""}, CommaCase{{"a", "b", "c"}, "a,b,c"},
                      CommaCase{{"a", "", "b"}, "a,,b"}, CommaCase{{"", ""}, ","},
                      CommaCase{{"John Smith", "201"}, "\"John Smith\",201"},
                      CommaCase{{"Smith, John"}, "\"Smith, John\""},
                      CommaCase{{"say \"hi\""}, "\"say \"\"hi\"\"\""}, CommaCase{{"a\"b"}, "\"a\"\"b\""},
                      CommaCase{{"tab\there"}, "\"tab\there\""}, CommaCase{{"x=1", "y=2"}, "x=1,y=2"},
                      CommaCase{{"caf\u00e9"}, "caf\u00e9"}));

class StringListCommaIn : public ::testing::TestWithParam<CommaCase> {};

TEST_P(StringListCommaIn, SplitsIntoLines) {
    TStringList list;
    // This line must be gone afterwards, which proves that parsing replaces the content instead of
    // appending, even when the text yields no lines.
    list.Add("stale");
    list.SetCommaText(GetParam().Text);
    EXPECT_EQ(list.ToQStringList(), GetParam().Lines) << GetParam().Text.toStdString();
}

// Outside quotes a blank or tab separates like a comma, and blanks around a comma add no empty
// lines, so John Smith,201 gives three lines. A comma at either end does add an empty line. A
// missing closing quote takes in the rest of the text, and characters right after a closing quote
// start a new line: "ab"cd,e becomes ab, cd and e.
INSTANTIATE_TEST_SUITE_P(Cases, StringListCommaIn,
                         ::testing::Values(CommaCase{{}, ""}, CommaCase{{}, "   "}, CommaCase{{""}, "\"\""},
                                           CommaCase{{"a", "b", "c"}, "a,b,c"},
                                           CommaCase{{"a", "", "b"}, "a,,b"}, CommaCase{{"a", ""}, "a,"},
                                           CommaCase{{"", "a"}, ",a"},
                                           CommaCase{{"John", "Smith", "201"}, "John Smith,201"},
                                           CommaCase{{"a", "b"}, "  a , b  "},
                                           CommaCase{{"John Smith", "201"}, "\"John Smith\",201"},
                                           CommaCase{{"Smith, John", "x"}, "\"Smith, John\",x"},
                                           CommaCase{{"say \"hi\""}, "\"say \"\"hi\"\"\""},
                                           CommaCase{{"open ended"}, "\"open ended"},
                                           CommaCase{{"ab", "cd", "e"}, "\"ab\"cd,e"},
                                           CommaCase{{"a", "b"}, "a\tb"}));

TEST(StringListCommaText, RoundTripsAwkwardLines) {
    // Lines with outer blanks, bare quotes or a lone comma would be trimmed or split on the way
    // back if CommaText left them unquoted.
    const QStringList lines{"", "a b", ",", "\"", "\"\"", " lead", "trail ", "x,\"y\" z", "plain"};
    TStringList out = ListOf(lines);
    TStringList in;
    in.SetCommaText(out.CommaText());
    EXPECT_EQ(in.ToQStringList(), lines);
}

TEST(StringListCommaText, StrictDelimiterKeepsBlanks) {
    TStringList list;
    // The flag has to be set before the text is parsed. Only the comma then separates, so the
    // blanks around and inside John Smith stay, and the final comma still yields an empty third
    // line.
    list.SetStrictDelimiter(true);
    list.SetCommaText(" John Smith ,201,");
    EXPECT_EQ(list.ToQStringList(), (QStringList{" John Smith ", "201", ""}));
}

TEST(StringListDelimitedText, UsesOwnDelimiterAndQuote) {
    TStringList list;
    list.SetDelimiter(QLatin1Char(';'));
    list.SetQuoteChar(QLatin1Char('\''));
    // The comma has no part here: the semicolon inside quotes stays in the line, and the doubled
    // quote in 'it''s' reads back as one.
    list.SetDelimitedText("a;'b;c';'it''s'");
    EXPECT_EQ(list.ToQStringList(), (QStringList{"a", "b;c", "it's"}));
    EXPECT_EQ(list.DelimitedText(), "a;'b;c';'it''s'");

    list.SetStrictDelimiter(true);
    list.SetDelimitedText("one two;three");
    EXPECT_EQ(list.ToQStringList(), (QStringList{"one two", "three"}));
    // In strict mode a blank is not a separator, so a line holding one is written without quotes.
    EXPECT_EQ(list.DelimitedText(), "one two;three");
}

struct NameValueCase {
    QString Line;
    QString Name;
    QString Value;
};

class StringListNamesValues : public ::testing::TestWithParam<NameValueCase> {};

TEST_P(StringListNamesValues, FirstEqualsSplits) {
    TStringList list;
    list.Add(GetParam().Line);
    EXPECT_EQ(list.Names(0), GetParam().Name);
    EXPECT_EQ(list.ValueFromIndex(0), GetParam().Value);
}

// Only the first equals sign splits, so key=a=b has the value a=b, and blanks on both sides are
// kept. A line without the sign gives an empty name and an empty value, so an empty name alone
// does not tell it from =v.
INSTANTIATE_TEST_SUITE_P(Cases, StringListNamesValues,
                         ::testing::Values(NameValueCase{"key=value", "key", "value"},
                                           NameValueCase{"key=a=b", "key", "a=b"},
                                           NameValueCase{"key=", "key", ""}, NameValueCase{"=v", "", "v"},
                                           NameValueCase{"no separator", "", ""},
                                           NameValueCase{" sp = x ", " sp ", " x "}));

TEST(StringListValues, LookupIgnoresCaseAndMissingIsEmpty) {
    TStringList list = ListOf({"Alpha=1", "beta=2", "ALPHA=3", "plain"});
    // Two lines match when case is ignored, and the first one wins: 1, not 3.
    EXPECT_EQ(list.Values("alpha"), "1");
    EXPECT_EQ(list.Values("BETA"), "2");
    EXPECT_EQ(list.Values("gamma"), "");
    EXPECT_EQ(list.Values("plain"), "");
    EXPECT_EQ(list.IndexOfName("Beta"), 1);
    // Values returns empty text both for a missing name and for a line without a separator; the
    // index of -1 is what shows that no name matched.
    EXPECT_EQ(list.IndexOfName("plain"), -1);

    // The setting affects name lookup at once on a filled list: alpha now matches nothing, and
    // ALPHA skips Alpha=1 to reach the third line.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.Values("alpha"), "");
    EXPECT_EQ(list.Values("ALPHA"), "3");
}

TEST(StringListValues, SettingReplacesAddsAndEmptyDeletes) {
    TStringList list = ListOf({"a=1", "b=2", "c=3"});
    // The line is rewritten in place with the name as passed in, so b=2 turns into B=20 and not
    // b=20.
    list.SetValues("B", "20");
    EXPECT_EQ(list.ToQStringList(), (QStringList{"a=1", "B=20", "c=3"}));
    list.SetValues("d", "4");
    EXPECT_EQ(list.ToQStringList(), (QStringList{"a=1", "B=20", "c=3", "d=4"}));
    list.SetValues("a", "");
    EXPECT_EQ(list.ToQStringList(), (QStringList{"B=20", "c=3", "d=4"}));
    // An empty value for an unknown name must not add a line, so the count stays at 3.
    list.SetValues("missing", "");
    EXPECT_EQ(list.Count(), 3);
}

// SetStrings throws on a sorted list, yet SetValues has to work there: the changed line stays in
// order, and the new a=1 goes to the front instead of the end.
TEST(StringListValues, SettingOnSortedListKeepsOrder) {
    TStringList list;
    list.SetSorted(true);
    list.Add("b=2");
    list.Add("d=4");
    list.SetValues("b", "9");
    list.SetValues("a", "1");
    EXPECT_EQ(list.ToQStringList(), (QStringList{"a=1", "b=9", "d=4"}));
}

TEST(StringListFind, IgnoresCaseByDefault) {
    TStringList list = ListOf({"Hello", "World"});
    EXPECT_EQ(list.IndexOf("hello"), 0);
    EXPECT_EQ(list.IndexOf("WORLD"), 1);
    EXPECT_EQ(list.IndexOf("none"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("hello"), -1);
    EXPECT_EQ(list.IndexOf("Hello"), 0);
}

TEST(StringListSorted, AddKeepsOrderAndFindUsesIt) {
    TStringList list;
    list.SetSorted(true);
    EXPECT_EQ(list.Add("delta"), 0);
    // Add returns the position where the line landed, here 0 because Bravo sorts before delta with
    // case ignored.
    EXPECT_EQ(list.Add("Bravo"), 0);
    EXPECT_EQ(list.Add("charlie"), 1);
    EXPECT_EQ(list.Add("alpha"), 0);
    EXPECT_EQ(list.ToQStringList(), (QStringList{"alpha", "Bravo", "charlie", "delta"}));

    int index = -1;
    EXPECT_TRUE(list.Find("CHARLIE", index));
    EXPECT_EQ(index, 2);
    // On a miss, Find still sets the index to the place where the line would be inserted: beta
    // belongs between alpha and Bravo, so 1, and zulu belongs after the last line, so 4, the
    // count.
    EXPECT_FALSE(list.Find("beta", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find("zulu", index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(list.IndexOf("bravo"), 1);
}

TEST(StringListSorted, DuplicatesIgnoreAcceptError) {
    TStringList ignore;
    ignore.SetSorted(true);
    ignore.Add("b");
    ignore.Add("a");
    // Without a SetDuplicates call, a repeat is dropped silently and Add returns the index of the
    // line already there. B counts as a repeat of b because case is ignored.
    EXPECT_EQ(ignore.Add("B"), 1);
    EXPECT_EQ(ignore.Count(), 2);

    TStringList accept;
    accept.SetSorted(true);
    accept.SetDuplicates(TDuplicates::dupAccept);
    accept.Add("b");
    accept.Add("a");
    accept.Add("b");
    accept.Add("c");
    EXPECT_EQ(accept.ToQStringList(), (QStringList{"a", "b", "b", "c"}));
    int index = -1;
    // With equal lines at 1 and 2, Find must report the first of them.
    EXPECT_TRUE(accept.Find("b", index));
    EXPECT_EQ(index, 1);

    TStringList error;
    error.SetSorted(true);
    error.SetDuplicates(TDuplicates::dupError);
    error.Add("x");
    // The exception is caught by hand because its message is checked too, not only its type.
    try {
        error.Add("X");
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "List does not allow duplicates");
    }
    EXPECT_EQ(error.Count(), 1);
}

TEST(StringListSorted, SettingSortedSortsAndForbidsPlacing) {
    TStringList list = ListOf({"c", "A", "b"});
    list.SetSorted(true);
    EXPECT_EQ(list.ToQStringList(), (QStringList{"A", "b", "c"}));
    // Placing a line by index could break the sort order, so both calls throw although index 0 is
    // in range.
    EXPECT_THROW(list.Insert(0, "z"), std::runtime_error);
    EXPECT_THROW(list.SetStrings(0, "z"), std::runtime_error);
    list.SetCaseSensitive(true);
    int index = -1;
    EXPECT_TRUE(list.Find("A", index));
    EXPECT_FALSE(list.Find("a", index));
}

TEST(StringListSort, SortAndCustomSort) {
    TStringList list = ListOf({"10", "9", "100"});
    // Sorting compares text, not numbers, so 100 comes before 9.
    list.Sort();
    EXPECT_EQ(list.ToQStringList(), (QStringList{"10", "100", "9"}));
    // The comparer gets the list and two indices, not the strings, and a negative result puts the
    // first before the second: 9 - 10 is -1, so 9 leads.
    list.CustomSort([](const TStringList &l, int a, int b) { return l[a].toInt() - l[b].toInt(); });
    EXPECT_EQ(list.ToQStringList(), (QStringList{"9", "10", "100"}));
}

// The last line gets a line break too, and an empty list gives empty text rather than a lone
// break.
TEST(StringListText, JoinsWithCrLf) {
    EXPECT_EQ(ListOf({}).Text(), "");
    EXPECT_EQ(ListOf({"a", "", "b"}).Text(), "a\r\n\r\nb\r\n");
}

TEST(StringListText, SplitsOnAnyLineBreak) {
    // CR LF counts as one break but LF CR as two, hence two empty lines. A break at the end closes
    // the last line without opening another, so a\r\n\r\n gives a and one empty line.
    const std::vector<std::pair<QString, QStringList>> cases{
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n\r", {"", ""}},
    };
    for (const auto &[text, lines] : cases) {
        TStringList list;
        list.SetText(text);
        EXPECT_EQ(list.ToQStringList(), lines) << text.toStdString();
    }
}

TEST(StringListEdit, ObjectsAndPlacing) {
    int one = 1;
    int two = 2;
    TStringList list;
    list.AddObject("one", &one);
    list.AddObject("two", &two);
    // Inserting in front shifts the other lines, and their object pointers must shift with them:
    // &one is now at 1 and &two at 2.
    list.Insert(0, "zero");
    EXPECT_EQ(list.Objects(1), &one);
    EXPECT_EQ(list.IndexOfObject(&two), 2);
    list.Move(2, 0);
    EXPECT_EQ(list.ToQStringList(), (QStringList{"two", "zero", "one"}));
    EXPECT_EQ(list.Objects(0), &two);
    list.Exchange(0, 2);
    EXPECT_EQ(list.ToQStringList(), (QStringList{"one", "zero", "two"}));
    list.Delete(1);
    EXPECT_EQ(list.ToQStringList(), (QStringList{"one", "two"}));

    // Reads outside the range give empty text or a null pointer, while changes outside it throw.
    // The list has two lines here, so 2 is already too high for Delete.
    EXPECT_EQ(list.Strings(-1), "");
    EXPECT_EQ(list.Strings(2), "");
    EXPECT_EQ(list.Objects(5), nullptr);
    EXPECT_THROW(list.Delete(2), std::out_of_range);
    EXPECT_THROW(list.SetStrings(-1, "x"), std::out_of_range);
    EXPECT_THROW(list.Insert(3, "x"), std::out_of_range);

    TStringList copy;
    copy.Assign(list);
    // Adding a list to itself must copy just the two lines it held at the start, with their
    // objects, and not keep reading the lines it appends.
    copy.AddStrings(copy);
    EXPECT_EQ(copy.ToQStringList(), (QStringList{"one", "two", "one", "two"}));
    EXPECT_EQ(copy.Objects(2), &one);
}

TEST(StringListFile, SavesAndLoadsInEncoding) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("list.txt");
    TStringList list = ListOf({"Zo\u00eb", "line two"});
    ASSERT_TRUE(list.SaveToFile(path, TTextEncoding::UTF16LE));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. The four bytes are CR and LF as UTF-16 units, low byte first.
    EXPECT_TRUE(bytes.endsWith(QByteArray("\r\0\n\0", 4)));

    TStringList back;
    // No encoding is passed, so the mark at the start of the file has to identify it.
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.ToQStringList(), list.ToQStringList());
    EXPECT_EQ(back.LoadedEncoding(), TTextEncoding::UTF16LE);

    // File failures come back as false, not as exceptions.
    EXPECT_FALSE(back.LoadFromFile(dir.filePath("missing.txt")));
    EXPECT_FALSE(list.SaveToFile(dir.filePath("no/such/folder.txt")));
}

} // namespace
