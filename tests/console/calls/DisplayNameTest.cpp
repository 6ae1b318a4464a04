#include "console/calls/DisplayName.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"

#include <gtest/gtest.h>

#include <map>

namespace {

QString S(const char *text) {
    return QString::fromUtf8(text);
}

// A directory source holding one name per number, recording what it was asked.
struct FakeDirectory {
    std::map<QString, QString> names;
    std::vector<QString> asked;
    TDirectoryNameSearch Search() {
        return [this](const QString &number) {
            asked.push_back(number);
            const auto found = names.find(number);
            return found == names.end() ? QString() : found->second;
        };
    }
};

class DisplayNameTest : public ::testing::Test {
protected:
    DisplayNameTest() {
        users.AddUser(S("anna"), S("205"), S("Anna Berg"), {}, {}, {}, false);
        users.AddUser(S("bob"), S("206"), QString(), {}, {}, {}, false);
        hunts.AddEntry(S("Sales"), S("400"), 0, 1, 0, 0, 0, true);
        sources.Users = &users;
        sources.Hunts = &hunts;
        local.names = {{S("0161"), S("Acme Ltd")}, {S("0171"), S("Local Co")}};
        phone.names = {{S("0171"), S("Phone Co")}, {S("0181"), S("Phone Only")}};
        outlook.names = {{S("0191"), S("Outlook Contact")}};
        sources.Local = local.Search();
        sources.PhoneSystem = phone.Search();
    }
    QString Lookup(const char *name, const char *number) {
        return LookupDisplayName(sources, S(name), S(number));
    }

    TUserList users;
    THuntList hunts;
    FakeDirectory local;
    FakeDirectory phone;
    FakeDirectory outlook;
    TDisplayNameSources sources;
};

TEST_F(DisplayNameTest, Cases) {
    const struct {
        const char *name;
        const char *number;
        const char *expected;
    } cases[] = {
        {"ANNA", "400", "Sales"}, // a hunt-group number wins over a name
        {"", "400", "Sales"},
        {"anna", "", "Anna Berg"},    // user name to full name, ignoring case
        {"bob", "", "bob"},           // no full name: the user name
        {"carl", "0161", "Acme Ltd"}, // unknown name: a single local match
        {"carl", "0181", "carl"},     // with a name only the local source counts
        {"carl", "", "carl"},
        {"", "205", "Anna Berg"},      // by extension
        {"", "205@host", "Anna Berg"}, // "@" cut when no name is given
        {"", "0171", "Local Co"},      // local before the phone system
        {"", "0181@pbx", "Phone Only"},
        {"", "0191", ""}, // Outlook off
        {"", "", ""},
        {"", "@host", ""},
        {"", "999", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Lookup(c.name, c.number), S(c.expected)) << c.name << "/" << c.number;
}

TEST_F(DisplayNameTest, SourcesAreAskedWithTheCutNumberInTheirOrder) {
    sources.Outlook = outlook.Search();
    EXPECT_EQ(Lookup("", "0191@x"), S("Outlook Contact"));
    EXPECT_EQ(local.asked, std::vector<QString>{S("0191")});
    EXPECT_EQ(phone.asked, std::vector<QString>{S("0191")});
    EXPECT_EQ(outlook.asked, std::vector<QString>{S("0191")});
    EXPECT_EQ(Lookup("", "400@x"), QString()) << "the group number is matched uncut";

    // Nothing registered: only the lists count.
    TDisplayNameSources bare;
    EXPECT_EQ(LookupDisplayName(bare, S("anna"), S("400")), S("anna"));
    EXPECT_EQ(LookupDisplayName(bare, QString(), S("205")), QString());
}

} // namespace
