/*
 * Tests the reading of hunt group replies from the single field up to the whole list. A cursor
 * moves through the text field by field and stops at a line break until that is skipped; number
 * fields go through a strict integer conversion, and eight fields make one group. A plain list is
 * replaced by each reply, while one constructed with true keeps its groups and updates or adds to
 * them. A reply that cannot be parsed throws and leaves either kind as it was.
 */
#include "console/people/HuntList.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Reads fields until the line ends; the cursor is left at the line break.
std::vector<QString> ReadLine(const QString &text, int &cursor, int bufferSize = HuntListFieldBuffer) {
    std::vector<QString> fields;
    // The line break has to be tested here: a read that starts at one returns an empty field and
    // does not move the cursor, so the loop would never end.
    while (cursor < text.size() && text.at(cursor) != QLatin1Char('\r') &&
           text.at(cursor) != QLatin1Char('\n'))
        fields.push_back(ReadHuntListField(text, cursor, bufferSize));
    return fields;
}

struct FieldCase {
    const char *name;
    QString text;
    std::vector<QString> fields;
};

// Quotes are dropped and only switch whether a comma separates, even in mid-field: ab"c,d"e gives
// "abc,de". A line break ends the field even inside open quotes. The default buffer keeps 63
// UTF-16 units; after 62 letters only half of the surrogate pair would fit, so the cut falls
// before it.
TEST(HuntListField, ReadsFieldsOfOneLine) {
    const QString seventy(70, QLatin1Char('a'));
    const std::vector<FieldCase> cases = {
        {"plain", Q("Sales,201,1"), {Q("Sales"), Q("201"), Q("1")}},
        {"comma inside quotes", Q("\"Sales, East\",201"), {Q("Sales, East"), Q("201")}},
        {"quotes switch in the middle", Q("ab\"c,d\"e,f"), {Q("abc,de"), Q("f")}},
        {"empty fields count", Q(",,x"), {Q(""), Q(""), Q("x")}},
        {"line break ends the field", Q("a,b\r\nc"), {Q("a"), Q("b")}},
        {"line break ends an open quote", Q("\"abc\ndef"), {Q("abc")}},
        {"a cut never splits a surrogate pair",
         QString(62, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80,x"),
         {QString(62, QLatin1Char('a')), Q("x")}},
        {"long field is cut, the next one read whole",
         seventy + Q(",next"),
         {QString(63, QLatin1Char('a')), Q("next")}},
    };
    for (const FieldCase &c : cases) {
        int cursor = 0;
        EXPECT_EQ(ReadLine(c.text, cursor), c.fields) << c.name;
    }
}

TEST(HuntListField, LineEndStaysForTheLineSkipAndLaterFieldsReadEmpty) {
    const QString text = Q("a\r\n\r\nb");
    int cursor = 0;
    EXPECT_EQ(ReadHuntListField(text, cursor), Q("a"));
    // The cursor stays on the carriage return at index 1, and reading again gives an empty field
    // from the same place. Skipping then passes all four break characters at once, up to the b at
    // index 5; at the end of the text it returns false.
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(ReadHuntListField(text, cursor), QString());
    EXPECT_EQ(cursor, 1);
    ASSERT_TRUE(SkipHuntListLineBreaks(text, cursor));
    EXPECT_EQ(ReadHuntListField(text, cursor), Q("b"));
    EXPECT_FALSE(SkipHuntListLineBreaks(text, cursor));
}

// One unit of the buffer is not used for text, so 120 keeps 119. The other 11 letters are skipped
// up to the comma, and the next read starts cleanly at z.
TEST(HuntListField, BufferSizeDecidesWhatIsKept) {
    const QString text = QString(130, QLatin1Char('m')) + Q(",z");
    int cursor = 0;
    EXPECT_EQ(ReadHuntListField(text, cursor, 120), QString(119, QLatin1Char('m')));
    EXPECT_EQ(ReadHuntListField(text, cursor, 120), Q("z"));
}

struct IntegerCase {
    const char *text;
    bool ok;
    int value;
};

// Leading spaces and a sign are accepted, but nothing may follow the digits. Values beyond the int
// range throw the same invalid_argument as text that is no number. The smallest int is written as
// -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
TEST(HuntListInteger, StrictDecimalConversion) {
    const std::vector<IntegerCase> cases = {
        {"0", true, 0},
        {"42", true, 42},
        {"-3", true, -3},
        {"+7", true, 7},
        {"  5", true, 5},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"abc", false, 0},
        {"1.5", false, 0},
        {"12x", false, 0},
        {"5 ", false, 0},
        {"0x10", false, 0},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const IntegerCase &c : cases) {
        if (c.ok) {
            EXPECT_EQ(THuntList::ToInteger(Q(c.text)), c.value) << c.text;
        } else {
            EXPECT_THROW(THuntList::ToInteger(Q(c.text)), std::invalid_argument) << c.text;
        }
    }
}

// The length is given in bytes, two for each UTF-16 unit: "A,201,0,0,1,0,0,0" has 17 units and is
// passed as 34.
void Process(THuntList &list, const QString &reply) {
    list.ProcessHuntList(reply, static_cast<int>(reply.size() * 2));
}

// Shows the order of the eight fields: name, number, queue flag, the fourth value, service state,
// the sixth and seventh values, new messages.
TEST(HuntList, QuotedNameWithCommaGivesOneGroup) {
    THuntList list;
    Process(list, Q("\"Sales, East\",201,1,0,1,0,0,3\r\n"));
    ASSERT_EQ(list.Count(), 1);
    const THuntListEntry *group = list.GetEntry(0);
    EXPECT_EQ(group->Name(), Q("Sales, East"));
    EXPECT_EQ(group->Number(), Q("201"));
    EXPECT_TRUE(group->QueueFlag());
    EXPECT_EQ(group->Value4(), 0);
    EXPECT_EQ(group->ServiceState(), 1);
    EXPECT_EQ(group->Value6(), 0);
    EXPECT_EQ(group->Value7(), 0);
    EXPECT_EQ(group->NewMessages(), 3);
    EXPECT_TRUE(list.Ready());
}

TEST(HuntList, AllFieldsLineBreaksNulAndExtraFields) {
    THuntList list;
    const QString reply = Q("\n\nSupport,300,0,4,2,6,7,8,extra,\"more\"\r\r\n\nNight,301,5,0,0,0,0,0") +
                          QChar(u'\0') + Q("Hidden,302,0,0,0,0,0,0");
    // Leading and repeated line breaks make no empty groups, and fields after the eighth are
    // ignored. The NUL ends the reply although the length passed covers the text behind it, so
    // group 302 is never read. Any non-zero queue flag, here 5, counts as set.
    Process(list, reply);
    ASSERT_EQ(list.Count(), 2);
    const THuntListEntry *support = list.GetEntry(0);
    EXPECT_EQ(support->Name(), Q("Support"));
    EXPECT_FALSE(support->QueueFlag());
    EXPECT_EQ(support->Value4(), 4);
    EXPECT_EQ(support->ServiceState(), 2);
    EXPECT_EQ(support->Value6(), 6);
    EXPECT_EQ(support->Value7(), 7);
    EXPECT_EQ(support->NewMessages(), 8);
    EXPECT_TRUE(list.GetEntry(1)->QueueFlag());
    EXPECT_EQ(list.FindByNumber(Q("302")), nullptr);
}

TEST(HuntList, OverLongFieldIsCutAndTheNextFieldReadsCorrectly) {
    THuntList list;
    Process(list, QString(70, QLatin1Char('N')) + Q(",201,0,0,1,0,0,2"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetEntry(0)->Name(), QString(63, QLatin1Char('N')));
    EXPECT_EQ(list.GetEntry(0)->Number(), Q("201"));
    EXPECT_EQ(list.GetEntry(0)->NewMessages(), 2);
}

// Groups are identified by number: the third line overwrites the first entry in place, so A2
// stands ahead of B and the count is two.
TEST(HuntList, RepeatedNumberInOneReplyUpdatesTheFirstEntry) {
    THuntList list;
    Process(list, Q("A,201,0,0,1,0,0,0\nB,202,0,0,1,0,0,0\nA2,201,1,0,2,0,0,9\n"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetEntry(0)->Name(), Q("A2"));
    EXPECT_EQ(list.GetEntry(0)->NewMessages(), 9);
    EXPECT_EQ(list.GetEntry(1)->Name(), Q("B"));
}

TEST(HuntList, GlobalListHoldsTheLatestReplyAndTheTemporaryListKeepsGroups) {
    THuntList global;
    THuntList temporary(true);
    const QString first = Q("A,201,0,0,1,0,0,0\nB,202,0,0,1,0,0,0\n");
    const QString second = Q("B renamed,202,1,0,0,0,0,4\nC,203,0,0,1,0,0,0\n");
    for (const QString &reply : {first, second}) {
        Process(temporary, reply);
        Process(global, reply);
    }
    ASSERT_EQ(global.Count(), 2);
    EXPECT_EQ(global.GetEntry(0)->Name(), Q("B renamed"));
    EXPECT_EQ(global.GetEntry(1)->Name(), Q("C"));

    // The second reply updates 202 at its old index and appends 203. Group 201 is missing from
    // that reply but stays, whereas the plain list above has dropped it.
    ASSERT_EQ(temporary.Count(), 3);
    EXPECT_EQ(temporary.GetEntry(0)->Name(), Q("A"));
    EXPECT_EQ(temporary.GetEntry(1)->Name(), Q("B renamed"));
    EXPECT_EQ(temporary.GetEntry(1)->Number(), Q("202"));
    EXPECT_EQ(temporary.GetEntry(1)->NewMessages(), 4);
    EXPECT_TRUE(temporary.GetEntry(1)->QueueFlag());
    EXPECT_EQ(temporary.GetEntry(2)->Name(), Q("C"));
}

TEST(HuntList, OnlyTheListCalledOnChanges) {
    THuntList global;
    THuntList temporary(true);
    Process(global, Q("A,201,0,0,1,0,0,0"));
    Process(temporary, Q("B,202,0,0,1,0,0,0"));
    ASSERT_EQ(global.Count(), 1);
    EXPECT_EQ(global.GetEntry(0)->Name(), Q("A"));
    EXPECT_TRUE(global.Ready());
}

// An empty reply clears the plain list and its ready state, while the keeping list changes in
// neither.
TEST(HuntList, ReplyOfLengthZero) {
    THuntList global;
    THuntList temporary(true);
    Process(global, Q("A,201,0,0,1,0,0,0"));
    Process(temporary, Q("A,201,0,0,1,0,0,0"));
    global.ProcessHuntList(QString(), 0);
    temporary.ProcessHuntList(QString(), 0);
    EXPECT_EQ(global.Count(), 0);
    EXPECT_FALSE(global.Ready());
    EXPECT_EQ(temporary.Count(), 1);
    EXPECT_TRUE(temporary.Ready());
}

// Two of the replies have a good line for 209 before the bad one, so a list that stored groups
// while parsing would keep it. The short line fails because its missing fields read as empty and
// an empty text is no integer.
TEST(HuntList, ReplyThatFailsToParseChangesNothing) {
    const std::vector<std::pair<const char *, QString>> bad = {
        {"letters in an integer field", Q("New,209,0,0,1,0,0,0\nBad,210,0,0,x,0,0,0\n")},
        {"short line", Q("New,209,0,0,1,0,0,0\nShort,210,1,0\n")},
        {"empty integer field", Q("New,209,0,0,1,,0,0\n")},
    };
    for (const auto &[name, reply] : bad) {
        for (bool keeps : {false, true}) {
            THuntList list(keeps);
            Process(list, Q("A,201,0,0,1,0,0,5"));
            EXPECT_THROW(Process(list, reply), std::invalid_argument) << name;
            ASSERT_EQ(list.Count(), 1) << name;
            EXPECT_EQ(list.GetEntry(0)->Name(), Q("A")) << name;
            EXPECT_EQ(list.GetEntry(0)->NewMessages(), 5) << name;
            EXPECT_EQ(list.FindByNumber(Q("209")), nullptr) << name;
            EXPECT_TRUE(list.Ready()) << name;
        }
    }
}

// Name lookup ignores case and returns the first match, so "SALES" gives the entry added first.
// Numbers are compared as whole text: "0201" and "201" are different groups, and "20" finds none.
TEST(HuntList, LookupsAndOutOfRange) {
    THuntList list;
    list.AddEntry(Q("Sales"), Q("201"), 0, 1, 0, 0, 0, true);
    list.AddEntry(Q("sales"), Q("0201"), 0, 1, 0, 0, 0, false);
    EXPECT_EQ(list.FindByName(Q("SALES")), list.GetEntry(0));
    EXPECT_EQ(list.FindByName(Q("Support")), nullptr);
    EXPECT_EQ(list.FindByNumber(Q("0201")), list.GetEntry(1));
    EXPECT_EQ(list.FindByNumber(Q("20")), nullptr);
    EXPECT_EQ(list.GetEntry(-1), nullptr);
    EXPECT_EQ(list.GetEntry(2), nullptr);
    // Set by hand so that the check after Clear shows the ready state being reset.
    list.SetReady(true);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Ready());
}

} // namespace
