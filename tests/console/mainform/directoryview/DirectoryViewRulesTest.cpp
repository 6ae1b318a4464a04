// The directory view's pure decisions: column fitting, the pop-up table, the messaging test, the
// group panel's focus flag and Send Email's address.
#include "console/mainform/directoryview/DirectoryViewRules.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

// Columns keep their widths while the sum is no more than the list's width. Otherwise each gets
// the list's width divided by the number of columns, rounded down.
TEST(DirectoryViewRules, ColumnsStayWhileTheyFitElseShareTheWidth) {
    EXPECT_EQ(FitListViewColumns({175, 175}, 371), (std::vector<int>{175, 175}));
    // The sum 350 is more than 300, so each of the two gets 300 / 2 = 150.
    EXPECT_EQ(FitListViewColumns({175, 175}, 300), (std::vector<int>{150, 150}));
    // The limit itself still fits: 350 in 350 changes nothing.
    EXPECT_EQ(FitListViewColumns({175, 175}, 350), (std::vector<int>{175, 175}));
    // 200 / 3 gives 66 for each column; the 2 left over are not handed out.
    EXPECT_EQ(FitListViewColumns({100, 100, 100}, 200), (std::vector<int>{66, 66, 66}));
    // Without columns there is no count to divide by, and the result is empty.
    EXPECT_TRUE(FitListViewColumns({}, 10).empty());
}

TEST(DirectoryViewRules, PopUpItemsFollowConnectionViewModeAndSelectedEntry) {
    // The starting point for the cases below: a connected operator with a user selected who has a
    // number and an e-mail address. Fields not set here keep their defaults, among them a view
    // mode other than 0.
    TDirectoryPopupInputs user;
    user.Connected = true;
    user.EntrySelected = true;
    user.EntryType = 5;
    user.DisplayNumber = Q("202");
    user.Extension = Q("202");
    user.EmailAddress = Q("anna@hollex.test");
    TDirectoryPopupDecision d = DecideDirectoryPopups(user);
    EXPECT_TRUE(d.DirectoryCall && d.DirectorySendMail && d.DirectorySendMessage && d.DirectoryProperties);
    EXPECT_TRUE(d.UserCall && d.UserSendMessage && d.UserProperties);
    // Messaging not connected: both messaging items off, the cloud item hidden without its account.
    EXPECT_FALSE(d.InstantMessage || d.UserInstantMessage || d.InstantMessageVisible);

    // One row of the table: a change to the starting point, the one item to look at, and whether
    // it should be on. The change is a plain function pointer, so its lambda cannot capture
    // anything.
    struct Case {
        const char *name;
        void (*change)(TDirectoryPopupInputs &);
        bool TDirectoryPopupDecision::*item;
        bool expected;
    };
    const Case cases[] = {
        {"offline call", [](TDirectoryPopupInputs &in) { in.Connected = false; },
         &TDirectoryPopupDecision::DirectoryCall, false},
        {"conference view", [](TDirectoryPopupInputs &in) { in.ViewMode = 0; },
         &TDirectoryPopupDecision::DirectoryProperties, false},
        {"no number, search text",
         [](TDirectoryPopupInputs &in) {
             // Text in the search box is enough for the directory's Call item when the entry has
             // no number. The next case shows the user's Call item off without a number, although
             // the extension is still filled in.
             in.DisplayNumber.clear();
             in.SearchTextPresent = true;
         },
         &TDirectoryPopupDecision::DirectoryCall, true},
        {"no number", [](TDirectoryPopupInputs &in) { in.DisplayNumber.clear(); },
         &TDirectoryPopupDecision::UserCall, false},
        {"no mail", [](TDirectoryPopupInputs &in) { in.EmailAddress.clear(); },
         &TDirectoryPopupDecision::DirEntrySendMail, false},
        {"group properties", [](TDirectoryPopupInputs &in) { in.EntryType = 9; },
         &TDirectoryPopupDecision::UserProperties, false},
        {"entry message", [](TDirectoryPopupInputs &in) { in.EntryType = 1; },
         &TDirectoryPopupDecision::DirectorySendMessage, false},
        {"mobile", [](TDirectoryPopupInputs &in) { in.MobileNumber = Q("0770"); },
         &TDirectoryPopupDecision::DirEntryCallMobile, true},
        {"no mobile", [](TDirectoryPopupInputs &) {}, &TDirectoryPopupDecision::DirEntryCallMobile, false},
        {"member row",
         [](TDirectoryPopupInputs &in) {
             // The group panel with a member row chosen. The later case differs only in leaving
             // the row out, so it is the row that turns the item on.
             in.DirectoryPanel = 2;
             in.GroupPanelExists = true;
             in.MemberRowSelected = true;
         },
         &TDirectoryPopupDecision::CallGroupMember, true},
        {"no member row",
         [](TDirectoryPopupInputs &in) {
             in.DirectoryPanel = 2;
             in.GroupPanelExists = true;
         },
         &TDirectoryPopupDecision::CallGroupMember, false},
        {"messaging", [](TDirectoryPopupInputs &in) { in.Messaging = true; },
         &TDirectoryPopupDecision::UserInstantMessage, true},
        {"cloud account", [](TDirectoryPopupInputs &in) { in.InstantMessagingConfigured = true; },
         &TDirectoryPopupDecision::InstantMessageVisible, true},
        {"nothing selected", [](TDirectoryPopupInputs &in) { in.EntrySelected = false; },
         &TDirectoryPopupDecision::DirEntryProperties, false},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, so one change does not carry over into the next.
        TDirectoryPopupInputs in = user;
        c.change(in);
        // The name is printed on a failure, as the member pointer alone would not tell which case
        // it was.
        EXPECT_EQ(DecideDirectoryPopups(in).*(c.item), c.expected) << c.name;
    }
}

TEST(DirectoryViewRules, MessagingNeedsAConnectedStateAnotherUserAndTheAdaptorsCheck) {
    // Allowed as it stands: the user is found, the state is 0, and the two user names differ. The
    // copies below each spoil or add one thing.
    TMessagingInputs in;
    in.UserFound = true;
    in.IMState = 0;
    in.EntryUserName = Q("Extn202");
    in.OwnUserName = Q("Extn201");
    EXPECT_TRUE(MessagingAllowed(in));
    TMessagingInputs own = in;
    // Equal names mean the operator's own entry, which cannot be messaged.
    own.EntryUserName = own.OwnUserName;
    EXPECT_FALSE(MessagingAllowed(own));
    TMessagingInputs down = in;
    down.IMState = -1;
    EXPECT_FALSE(MessagingAllowed(down));
    TMessagingInputs cloud = in;
    // Type 2 depends on a valid cloud address; the same inputs pass once it is there.
    cloud.AdaptorType = 2;
    EXPECT_FALSE(MessagingAllowed(cloud));
    cloud.CloudAddressValid = true;
    EXPECT_TRUE(MessagingAllowed(cloud));
    TMessagingInputs portal = in;
    // Type 1 depends on the messaging flag instead.
    portal.AdaptorType = 1;
    EXPECT_FALSE(MessagingAllowed(portal));
    portal.MessagingFlag = true;
    EXPECT_TRUE(MessagingAllowed(portal));
}

TEST(DirectoryViewRules, AGroupFoundByItsNumberFocusesTheNumberRow) {
    // The text 11 occurs in the number 110 and not in the name, so the number row gets the focus.
    // With sup it is the name that matches. With 2 as the first argument the same number match
    // does not set the flag.
    EXPECT_TRUE(GroupFocusNumber(1, Q("11"), Q("110"), Q("Support")));
    EXPECT_FALSE(GroupFocusNumber(1, Q("sup"), Q("110"), Q("Support")));
    EXPECT_FALSE(GroupFocusNumber(2, Q("11"), Q("110"), Q("Support")));
}

TEST(DirectoryViewRules, SendEmailAddressIsOneEncodedRecipientOrRefused) {
    QUrl url;
    ASSERT_TRUE(MailtoUrl(Q("anna.berg@hollex.test"), url));
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), Q("mailto:anna.berg@hollex.test"));
    // The plus sign and the percent sign are encoded, so %20 in the address stays literal text as
    // %2520 and does not turn into a space.
    ASSERT_TRUE(MailtoUrl(Q("anna+desk%20@hollex.test"), url));
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), Q("mailto:anna%2Bdesk%2520@hollex.test"));
    // An empty address is accepted and gives a link without a recipient.
    ASSERT_TRUE(MailtoUrl(QString(), url));
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), Q("mailto:"));
    // Each of these is refused: separators that would add a recipient or a header field, a line
    // break, a missing or second at sign, angle brackets, and a space.
    for (const char *bad :
         {"a@b.test?bcc=eve@x.test", "a@b.test,eve@x.test", "a@b.test&body=x", "a@b.test\r\nBcc: e",
          "a@b.test;e@x.test", "noaddress", "a@b@c", "<a@b.test>", "a b@c.test"})
        EXPECT_FALSE(MailtoUrl(Q(bad), url)) << bad;
}
