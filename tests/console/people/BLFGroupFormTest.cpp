/*
 * Checks the dialog that edits one BLF group: the directory's entries are split between a member
 * list and a list of the rest, rows move between the two, and OK writes name and members back into
 * the settings entry. The forms are not handed a directory; the fixture publishes one through
 * gp_Directory before a form is built and takes it away afterwards. The tests call the click
 * handlers directly, so no dialog has to be run.
 */
#include "console/people/BLFGroupForm.h"

#include "console/SharedLists.h"
#include "console/people/BLFGroupSettingsList.h"
#include "console/people/Directory.h"
#include "console/people/HollexDirectory.h"
#include "console/people/UserList.h"
#include "platform/StringList.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/TestText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Rows come out as name/number in the order shown, so comparing them checks the sorting along with
// the contents.
QStringList Rows(const QTreeWidget *list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + Q("/") + list->topLevelItem(i)->text(1);
    return rows;
}

// Adds to the selection without clearing it, so two calls pick two rows. A caption that is not in
// the list selects nothing and does not fail here.
void Select(QTreeWidget *list, const char *caption) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == Q(caption))
            list->topLevelItem(i)->setSelected(true);
}

QStringList Strings(const TStringList *list) {
    QStringList out;
    for (int i = 0; i < list->Count(); ++i)
        out << list->Strings(i);
    return out;
}

// The phone system's users, a group and directory entries, one of which shares Anna's number.
class BLFGroupFormTest : public ConsoleTest {
protected:
    // The user list comes first because the phone source takes one of its entries. Number 202 then
    // belongs to two directory entries, Anna Berg and Anna Desk, which is what makes the choice by
    // name matter.
    void SetUp() override {
        users.AddUser(Q("anna"), Q("202"), Q("Anna Berg"), QString(), QString(), QString(), false);
        phone.AddUser(Q("Anna Berg"), Q("202"), Q("anna"), users.GetEntry(0));
        phone.AddHuntGroup(Q("Main"), Q("200"));
        phone.AddDirectoryEntry(Q("Anna Desk"), Q("202"));
        phone.AddDirectoryEntry(Q("Taxi"), Q("100"));
        directory.LoadSettings(nullptr);
        ASSERT_EQ(directory.AddSource(&phone), 0);
        gp_Directory = &directory;
    }
    // The directory is a member of the fixture and dies with it, so the global pointer must not
    // outlive the test.
    void TearDown() override { gp_Directory = nullptr; }

    // Names and numbers are separate lists paired by position. The returned pointer belongs to the
    // fixture, and a second call destroys the entry an earlier form may still be using.
    TBLFGroupSettingsListEntry *Existing(std::initializer_list<const char *> names,
                                         std::initializer_list<const char *> numbers) {
        auto *n = new TStringList;
        for (const char *name : names)
            n->Add(Q(name));
        auto *m = new TStringList;
        for (const char *number : numbers)
            m->Add(Q(number));
        entry = std::make_unique<TBLFGroupSettingsListEntry>(Q("Desk"), n, m);
        return entry.get();
    }

    // Members are destroyed in reverse order, so the directory goes before the phone source it
    // holds, and that source before the users whose entry it was given. Keep this order.
    TUserList users;
    THollexDirectory phone{nullptr, true, 0};
    TDirectory directory{true, 0};
    std::unique_ptr<TBLFGroupSettingsListEntry> entry;
};

TEST_F(BLFGroupFormTest, TheExactNameIsPickedAndLeavesTheLeftList) {
    // The search list shows one entry, the one its commands act on.
    ASSERT_EQ(directory.Search(Q("Taxi"), SearchByName | SearchByNumber | SearchDirectoryEntries, false), 1);
    const TDirectoryEntry *shown = directory.Result(0);
    // A lookup of 202 finds two entries; the member's stored name decides for Anna Desk, and Anna
    // Berg stays on the left.
    TBLFGroupForm form(nullptr, nullptr, false, Existing({"Anna Desk"}, {"202"}));
    EXPECT_EQ(Rows(form.MembersListView), QStringList{Q("Anna Desk/202")});
    EXPECT_EQ(Rows(form.NonMembersListView), (QStringList{Q("Anna Berg/202"), Q("Main/200"), Q("Taxi/100")}));
    // The dialog's searches leave the directory's result list as it was.
    ASSERT_EQ(directory.ResultCount(), 1);
    EXPECT_EQ(directory.Result(0), shown);
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.OKButton->isDefault());
}

// Someone matches neither holder of 202, yet one of the four directory entries still leaves the
// left list, so three remain. The member row keeps its stored name rather than the directory's.
TEST_F(BLFGroupFormTest, WithoutAnExactNameTheLastResultIsPicked) {
    TBLFGroupForm form(nullptr, nullptr, false, Existing({"Someone"}, {"202"}));
    EXPECT_EQ(Rows(form.MembersListView), QStringList{Q("Someone/202")});
    EXPECT_EQ(form.NonMembersListView->topLevelItemCount(), 3);
}

// 777 is in no directory entry, so the row itself is the only place that knows this name and
// number. Both have to travel with it to the left list and back.
TEST_F(BLFGroupFormTest, AnUnknownMemberKeepsNameAndNumberThroughRemoveAndAdd) {
    TBLFGroupForm form(nullptr, nullptr, false, Existing({"Night Guard", "Taxi"}, {"777", "100"}));
    Select(form.MembersListView, "Night Guard");
    form.RemoveButtonClick();
    EXPECT_TRUE(Rows(form.NonMembersListView).contains(Q("Night Guard/777")));
    EXPECT_FALSE(form.AddButton->isEnabled());
    Select(form.NonMembersListView, "Night Guard");
    EXPECT_TRUE(form.AddButton->isEnabled());
    form.AddButtonClick();
    form.OKButtonClick();
    EXPECT_EQ(form.result(), 1);
    // OK rewrites both lists of the entry, and they must stay in step, since only the position
    // ties a number to its name.
    EXPECT_EQ(Strings(entry->MemberNames()), (QStringList{Q("Night Guard"), Q("Taxi")}));
    EXPECT_EQ(Strings(entry->MemberNumbers()), (QStringList{Q("777"), Q("100")}));
}

TEST_F(BLFGroupFormTest, BlankLeadingBlankAndRepeatedNames) {
    TBLFGroupSettingsListEntry fresh(QString(), nullptr, nullptr);
    // The last argument holds the names of the other groups, which the typed name may not repeat.
    TBLFGroupForm form(nullptr, nullptr, true, &fresh, {Q("Night")});
    const QString base = form.windowTitle();
    EXPECT_EQ(base, Q("New BLF Group"));
    EXPECT_FALSE(form.OKButton->isEnabled());
    // The title shows the name without its leading blanks, even when OK is refused. NIGHT clashes
    // with Night because case does not count, and an equals sign is refused because the name
    // becomes part of a key in the settings lines.
    const struct {
        const char *typed;
        const char *caption;
        bool ok;
    } cases[] = {
        {"   ", "New BLF Group", false},
        {"  Front", "New BLF Group / Front", true},
        {"NIGHT", "New BLF Group / NIGHT", false},
        {"a=b", "New BLF Group / a=b", false},
    };
    for (const auto &c : cases) {
        form.GroupNameEdit->setText(Q(c.typed));
        EXPECT_EQ(form.windowTitle(), Q(c.caption));
        EXPECT_EQ(form.OKButton->isEnabled(), c.ok) << c.typed;
    }
    // The stored name loses blanks at both ends, not only the leading ones the title drops.
    form.GroupNameEdit->setText(Q("  Front "));
    form.OKButtonClick();
    EXPECT_EQ(fresh.GroupName(), Q("Front"));
}

// One sort column serves both lists, although the header click came from the left one. The two
// entries with 202 follow each other by name.
TEST_F(BLFGroupFormTest, AfterTheNumberHeaderBothListsSortByNumber) {
    TBLFGroupSettingsListEntry fresh(QString(), nullptr, nullptr);
    TBLFGroupForm form(nullptr, nullptr, true, &fresh);
    form.ListViewColumnClick(form.NonMembersListView, 1);
    EXPECT_EQ(form.SortColumn(), 1);
    EXPECT_EQ(Rows(form.NonMembersListView),
              (QStringList{Q("Taxi/100"), Q("Main/200"), Q("Anna Berg/202"), Q("Anna Desk/202")}));
    // The rows are picked in the opposite order to the one expected, so the result shows that
    // added rows are sorted in and not appended.
    Select(form.NonMembersListView, "Anna Desk");
    Select(form.NonMembersListView, "Taxi");
    form.AddButtonClick();
    EXPECT_EQ(Rows(form.MembersListView), (QStringList{Q("Taxi/100"), Q("Anna Desk/202")}));
    Select(form.MembersListView, "Taxi");
    form.RemoveButtonClick();
    EXPECT_EQ(Rows(form.NonMembersListView), (QStringList{Q("Taxi/100"), Q("Main/200"), Q("Anna Berg/202")}));
}

} // namespace
