// The simulated phone system's data files, each read by the reader that takes it in the console or
// the engine: the demo data comes back whole, the users' status flags show in the next user list and
// records, and the names it does not serve are answered "NOT FOUND".
#include "console/calls/QueuedCall.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/settings/ServerAddresses.h"
#include "engine/CommaFieldReader.h"
#include "engine/DemoEngine.h"
#include "engine/EngineRecords.h"
#include "engine/HollexBrowse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The index is the demo's user number, and the extension is 201 plus the index: user 2 is Extn203
// on 203.
const QStringList kUserNames{"Extn201", "Extn202", "Extn203", "Extn204", "Extn205", "Extn206", "Extn207"};

// Each test gets a demo engine of its own, so calls and status flags set in one test are not seen
// in another.
class DemoDataFiles : public ::testing::Test {
protected:
    // The answer to one request; fails the test when it is not found.
    Bytes File(const std::string &name) {
        Bytes reply;
        // Both start with values that the request has to overwrite: a source left at 77 or a
        // notFound left true fails the checks below.
        std::uint32_t source = 77;
        bool notFound = true;
        demo.HandleTFTPRequest(name, reply, source, notFound);
        // The ASSERT macros cannot be used in a function that returns a value, so the reply goes
        // back to the caller even after a failure here.
        EXPECT_FALSE(notFound) << name;
        EXPECT_EQ(source, 0u) << name;
        return reply;
    }
    // For the files served as big-endian UTF-16. Decoding ends at a zero unit or at the end of the
    // reply.
    QString Text(const std::string &name) {
        const Bytes reply = File(name);
        return TCommaFieldReader::FromUtf16BE(reply.data(), static_cast<int>(reply.size()));
    }
    // For files with one byte per character, such as user_list2.
    std::string Text8(const std::string &name) {
        const Bytes reply = File(name);
        return std::string(reply.begin(), reply.end());
    }
    // Dropping empty parts removes the piece after the last line end, so the size is the number of
    // lines, and an empty file gives an empty list.
    static QStringList Lines(const QString &text) {
        return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // The name has to be set before the open packet is handled, because the session belongs to the
    // user it names; Extn201 is user 0.
    bool Open() {
        demo.SetSessionUserName("Extn201");
        const Bytes open = BuildOpenSessionPacket();
        return demo.HandleCMMsg(open.data(), static_cast<int>(open.size())) && demo.SessionUser() == 0;
    }

    TDemoEngine demo;
};

void ExpectDemoUsers(const TUserList &list) {
    // A wrong count stops the function here, which keeps the index into kUserNames within its
    // seven names.
    ASSERT_EQ(list.Count(), 7);
    for (int i = 0; i < list.Count(); ++i) {
        const TUserListEntry *user = list.GetEntry(i);
        EXPECT_EQ(user->UserName(), kUserNames[i]);
        EXPECT_EQ(user->Extension(), QString::number(201 + i));
        EXPECT_EQ(user->FullName(), QStringLiteral("Extension %1").arg(201 + i));
    }
}

TEST_F(DemoDataFiles, UserListsHoldTheSevenUsersInOrder) {
    for (const char *name : {"nasystemw/user_list8", "nasystemw/user_list"}) {
        TUserList list;
        EXPECT_TRUE(list.ProcessUserList(Text(name))) << name;
        ExpectDemoUsers(list);
    }
    // 8-bit, three fields a line, as the login dialog reads it.
    const QStringList lines = Lines(QString::fromStdString(Text8("nasystemw/user_list2")));
    ASSERT_EQ(lines.size(), 7);
    // The line for user 0 reads "Extn201,201,Extension 201".
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], kUserNames[i] + QStringLiteral(",%1,Extension %1").arg(201 + i));
}

TEST_F(DemoDataFiles, HuntListHoldsTheFourGroupsInService) {
    THuntList hunt;
    const Bytes reply = File("nasystemw/hunt_list");
    // The second argument is the length of the raw reply in bytes, not that of the decoded text,
    // which has about half as many units.
    hunt.ProcessHuntList(TCommaFieldReader::FromUtf16BE(reply.data(), static_cast<int>(reply.size())),
                         static_cast<int>(reply.size()));
    ASSERT_TRUE(hunt.Ready());
    ASSERT_EQ(hunt.Count(), 4);
    const char *names[] = {"Main", "Support", "Sales", "Dispatch"};
    const char *numbers[] = {"200", "110", "120", "130"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hunt.GetEntry(i)->Name(), QString::fromLatin1(names[i]));
        EXPECT_EQ(hunt.GetEntry(i)->Number(), QString::fromLatin1(numbers[i]));
        EXPECT_EQ(hunt.GetEntry(i)->ServiceState(), 1);
        EXPECT_TRUE(hunt.GetEntry(i)->QueueFlag());
    }
}

TEST_F(DemoDataFiles, HuntInformationAndMembershipNameMainsTwoMembers) {
    // A member's extension a line; by the group's name or number.
    EXPECT_EQ(Lines(Text("nasystemw/hunt_info/Main")), (QStringList{"201", "202"}));
    EXPECT_EQ(Lines(Text("nasystemw/hunt_info/200")), (QStringList{"201", "202"}));
    // File also checks that the name was found. An existing group without members gives an empty
    // file, unlike an unknown group, which is answered as not found.
    EXPECT_TRUE(File("nasystemw/hunt_info/Sales").empty()) << "a group without members";

    // Every group a line, nine fields split at every comma, field 8 "1" for the user's groups.
    for (const char *user : {"Extn202", "202"}) {
        const QStringList lines = Lines(Text(std::string("nasystemw/MemberOf/") + user));
        ASSERT_EQ(lines.size(), 4) << user;
        for (int i = 0; i < 4; ++i) {
            // The split keeps empty fields, so the nine include those without a value.
            const QStringList fields = lines[i].split(QLatin1Char(','));
            ASSERT_EQ(fields.size(), 9) << lines[i].toStdString();
            EXPECT_EQ(fields[8], i == 0 ? QStringLiteral("1") : QStringLiteral("0"))
                << lines[i].toStdString();
        }
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Main,200,")));
    }
    // A user outside Main still gets a line for each of the four groups; it is the last field that
    // tells membership.
    const QStringList outside = Lines(Text("nasystemw/MemberOf/Extn205"));
    ASSERT_EQ(outside.size(), 4);
    EXPECT_TRUE(outside[0].endsWith(QStringLiteral(",0")));
}

TEST_F(DemoDataFiles, AccountCodesDirectoryAndSystem) {
    EXPECT_EQ(Lines(Text("nasystemw/AccountCode")),
              (QStringList{"Acc1", "Acc2", "Acct3", "Acct4", "Acct5", "Acct6", "5678", "4431"}));

    // Two fields a line of up to 63 units, read as the console reads the directory list.
    const QString dir = Text("nasystemw/dir_list");
    const QStringList lines = Lines(dir);
    ASSERT_EQ(lines.size(), 7);
    for (int i = 0; i < lines.size(); ++i) {
        // The directory puts the name before the number.
        TCommaFieldReader reader(lines[i]);
        EXPECT_EQ(reader.ReadText(63), QStringLiteral("Extension %1").arg(201 + i));
        EXPECT_EQ(reader.ReadText(63), QString::number(201 + i));
    }

    const Bytes whoIs = File("nasystemw/who_is");
    THollexBrowseAnswer system;
    // This reply is a binary answer with its own layout, so the bytes go to the parser undecoded.
    ASSERT_TRUE(THollexBrowse::ParseAnswer(whoIs.data(), whoIs.size(), system));
    EXPECT_EQ(system.Name, "Hollex Demo 403");
    EXPECT_EQ(system.Version, "2.0");
}

TEST_F(DemoDataFiles, OwnUserRecordsAreReadByTheEngineAndTheLoginDialog) {
    for (const char *name : {"nasystemw/user_info/Extn201", "nasystemw/user_info2/Extn201",
                             "nasystemw/user_info3/Extn201", "nasystemw/user_info3/201"}) {
        // The parser has to be told which layout it gets, and only the user_info3 names have this
        // one. The last name in the list asks by extension instead of user name and must give the
        // same record.
        const bool info3 = std::string(name).find("user_info3") != std::string::npos;
        const QString text = Text(name);
        const TUserRecord own = ParseUserRecord(text, info3);
        EXPECT_EQ(own.UserName, QStringLiteral("Extn201")) << name;
        EXPECT_EQ(own.SecondName, QStringLiteral("Extension 201")) << name;
        EXPECT_EQ(own.ExtnNumber, QStringLiteral("201")) << name;
        EXPECT_FALSE(own.DoNotDisturb) << name;
        EXPECT_FALSE(own.ForwardUnconditional) << name;
        if (info3) {
            // The login dialog takes a user_info3 record of 48 fields or more.
            EXPECT_GE(text.count(QLatin1Char(',')) + 1, 48) << name;
            EXPECT_TRUE(own.RightTemplate.Loaded);
            EXPECT_FALSE(own.EnbMobileTwinning);
        }
    }
}

TEST_F(DemoDataFiles, StatusFlagsShowInTheNextUserListAndRecords) {
    // Requests the list again at each call, so it sees the flags as they are at that moment. The
    // status is the fourth field, hence the three skipped. For a missing line, value gives an
    // empty string and the result is an empty text.
    const auto statusField = [&](int user) {
        const QStringList lines = Lines(Text("nasystemw/user_list8"));
        TCommaFieldReader reader(lines.value(user));
        reader.Skip(3);
        return reader.ReadText();
    };
    EXPECT_EQ(statusField(2), QStringLiteral("0"));
    demo.SetUserStatus(2, true, true, false, true);
    // The broadcast's byte: busy, do not disturb, message waiting.
    ASSERT_EQ(demo.BLFStatus()[2], 0x13);
    // The list writes the status byte in decimal: 0x13 is 19.
    EXPECT_EQ(statusField(2), QStringLiteral("19"));
    // The neighbouring user keeps 0, so the flags went to user 2 alone.
    EXPECT_EQ(statusField(1), QStringLiteral("0"));
    // A status other than 0 must not disturb how the console reads the rest of the list.
    TUserList list;
    ASSERT_TRUE(list.ProcessUserList(Text("nasystemw/user_list8")));
    ExpectDemoUsers(list);

    TUserRecord record = ParseUserRecord(Text("nasystemw/user_info2/Extn203"), false);
    EXPECT_TRUE(record.DoNotDisturb);
    EXPECT_FALSE(record.ForwardUnconditional);
    TCommaFieldReader messages(Text("nasystemw/user_info2/Extn203"));
    // Passes over thirteen fields to reach the message count. The last flag given to SetUserStatus
    // shows there as 1.
    messages.Skip(13);
    EXPECT_EQ(messages.ReadUnsigned(), 1u) << "new messages";

    // The call sets all four flags afresh and does not add to the earlier ones. Only forwarding
    // remains, which gives 4, and do not disturb reads false again.
    demo.SetUserStatus(2, false, false, true, false);
    EXPECT_EQ(statusField(2), QStringLiteral("4"));
    record = ParseUserRecord(Text("nasystemw/user_info3/203"), true);
    EXPECT_FALSE(record.DoNotDisturb);
    EXPECT_TRUE(record.ForwardUnconditional);
}

TEST_F(DemoDataFiles, QueuedCallsAndCallInformationComeFromTheCallList) {
    // The calls below need a logged-in operator, here Extn201, as the party that is rung.
    ASSERT_TRUE(Open());
    // Main exists but has no call waiting, so its file is found and empty.
    EXPECT_TRUE(File("nasystemw/hunt_call_list/Main").empty());
    demo.MakeCall(QStringLiteral("Extn202"), QStringLiteral("first"), QString(), QString());
    // The operator is on the first call: the group call waits in Main's queue.
    demo.MakeGroupCall(QStringLiteral("Extn203"), QStringLiteral("vip"), QStringLiteral("Main"));
    // A copy of the list, so the identifiers can be compared with the files requested afterwards.
    const std::vector<TDEMOCALL> calls = demo.Calls();
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[1].State, TDEMOCALL::Queued);

    TQueuedCallList queue(0);
    queue.ParseQueueList(Text("nasystemw/hunt_call_list/Main"));
    ASSERT_EQ(queue.Count(), 1);
    // The queue names the call by its CallId, the same identifier that call_info is asked for
    // below.
    EXPECT_EQ(queue.GetCall(0)->CallId(), calls[1].CallId);
    EXPECT_TRUE(File("nasystemw/hunt_call_list/Support").empty());

    // The call rung at the operator: its called end is the console's call.
    const TCallInfoRecord rung =
        ParseCallInfoRecord(Text("nasystemw/call_info/" + calls[0].CallId.toStdString()));
    EXPECT_EQ(rung.CallingUser, QStringLiteral("Extn202"));
    EXPECT_EQ(rung.CallingNumber, QStringLiteral("202"));
    // In a call to the operator the caller's end carries the InternalId, and the operator's end
    // the CallId.
    EXPECT_EQ(rung.CallingCallId, calls[0].InternalId);
    EXPECT_EQ(rung.CalledCallId, calls[0].CallId);
    EXPECT_EQ(rung.CalledUser, QStringLiteral("Extn201"));
    EXPECT_EQ(rung.CalledNumber, QStringLiteral("201"));
    EXPECT_EQ(rung.Tag, QStringLiteral("first"));
    EXPECT_TRUE(rung.IsInternal);
    EXPECT_TRUE(rung.StartTime.Complete);

    const TCallInfoRecord group =
        ParseCallInfoRecord(Text("nasystemw/call_info/" + calls[1].CallId.toStdString()));
    EXPECT_EQ(group.CallingNumber, QStringLiteral("203"));
    // While the call waits, its called end is the group, Main on 200, and not the operator.
    EXPECT_EQ(group.CalledNumber, QStringLiteral("200"));
    EXPECT_EQ(group.CalledUser, QStringLiteral("Main"));
}

TEST_F(DemoDataFiles, TheOperatorsOwnCallIsTheCallingEnd) {
    ASSERT_TRUE(Open());
    std::uint8_t sequence = 1;
    const auto send = [&](int command, const QString &text) {
        Bytes packet;
        // An empty text is passed as a null pointer, which makes a request without any text.
        EXPECT_TRUE(BuildCMRequest(command, 0, text.isEmpty() ? nullptr : &text, nullptr, 0, packet));
        // Numbers the packets 1, 2 and so on in their second byte. This has to follow the
        // building, which fills the packet.
        packet[1] = sequence++;
        return demo.HandleCMMsg(packet.data(), static_cast<int>(packet.size()));
    };
    // A setup without a number opens a call on which nothing has been dialled yet.
    ASSERT_TRUE(send(CMSetup, QString()));
    ASSERT_EQ(demo.Calls().size(), 1u);
    const QString id = demo.Calls()[0].CallId;
    const std::string file = "nasystemw/call_info/" + id.toStdString();
    TCallInfoRecord dialling = ParseCallInfoRecord(Text(file));
    // The operator placed this call, so the CallId stands at the calling end, where a call to the
    // operator has the InternalId.
    EXPECT_EQ(dialling.CallingCallId, id);
    EXPECT_EQ(dialling.CallingNumber, QStringLiteral("201"));
    EXPECT_TRUE(dialling.CalledNumber.isEmpty()) << "nothing dialled yet";

    // The digits complete the number, and this one request takes the call to the connected state.
    ASSERT_TRUE(send(CMInformation, QStringLiteral("202")));
    ASSERT_EQ(demo.Calls()[0].State, TDEMOCALL::Connected);
    // The same file name gives a different record now, because the answer follows the state of the
    // call at the time of the request.
    const TCallInfoRecord connected = ParseCallInfoRecord(Text(file));
    EXPECT_EQ(connected.CallingUser, QStringLiteral("Extn201"));
    EXPECT_EQ(connected.CallingCallId, id);
    EXPECT_EQ(connected.CalledCallId, demo.Calls()[0].InternalId);
    EXPECT_EQ(connected.CalledUser, QStringLiteral("Extn202"));
    EXPECT_EQ(connected.DialledNumber, QStringLiteral("202"));
    EXPECT_EQ(connected.CalledNumber, QStringLiteral("202"));
}

TEST_F(DemoDataFiles, ConferenceLoginHistoryAndServerAddressesAreServed) {
    // Room 1 of the demo profile, with two parties in it.
    EXPECT_EQ(Lines(Text("nasystemw/simple_conf_list")), QStringList{QStringLiteral("Sales")});
    EXPECT_EQ(Lines(Text("nasystemw/conf_member_list/Sales")),
              (QStringList{QStringLiteral("202,Extension 202,1"), QStringLiteral("203,Extension 203,1")}));

    ServerAddresses_t addresses;
    const Bytes xml = File("nasystemw/pultra_addresses");
    // ParseServersConfig is given the wrapped form of the file, not the bytes as served.
    ParseServersConfig(WrapServerAddresses(xml.data(), static_cast<int>(xml.size())), addresses, {});
    EXPECT_TRUE(addresses.Loaded);
    EXPECT_EQ(addresses.PrimaryAddress, QStringLiteral("127.0.0.1"));
    // The addresses count as loaded although no fallback is known.
    EXPECT_FALSE(addresses.FallbackKnown);
    EXPECT_FALSE(addresses.PortalPrimaryConfigured) << "no messaging in the demo";

    // The login history names the login before the session's; at the first, the session's own.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(Open());
    const Bytes history = File("nasystemw/login_history/Extn201");
    TLoginHistory read;
    ASSERT_TRUE(ReadLoginHistory(history.data(), static_cast<int>(history.size()), read));
    EXPECT_EQ(read.FailedCount, 0);
    // Asked for by extension this time. The second of the two fields is the time of the login in
    // seconds since 1970.
    const QStringList fields = Text("nasystemw/login_history/201").split(QLatin1Char(','));
    ASSERT_EQ(fields.size(), 2);
    EXPECT_GE(fields[1].toLongLong(), before);
}

// Many of these names differ from a served one only in a detail: the conference is asked for by 1
// and not by its name Sales, hunt_info lacks its group, and a user list has a part too many.
TEST_F(DemoDataFiles, OtherNamesAreNotFound) {
    // With the session open, the login history of Extn201 is served; the one of Extn202 is still
    // refused.
    ASSERT_TRUE(Open());
    for (const char *name :
         {"nasystemw/no_such_file", "nasystemw/login_history/Extn202", "nasystemw/login_history/nobody",
          "nasystemw/enh_conf_list", "nasystemw/conf_member_list/1", "nasystemw/conf_member_list/",
          "nasystemw/enh_conf_url", "nasystemw/call_info/0.1.0", "nasystemw/call_info/",
          "nasystemw/user_info3/nobody", "nasystemw/MemberOf/", "nasystemw/hunt_info/Nowhere",
          "nasystemw/hunt_info", "nasystemw/user_list8/201", "nasystem/user_list", "config/shared", ""}) {
        // The reply starts with bytes in it and notFound starts false, so the request has to
        // replace the first and set the second. The exact comparison below fails if any old byte
        // remains.
        Bytes reply{1, 2, 3};
        std::uint32_t source = 77;
        bool notFound = false;
        demo.HandleTFTPRequest(name, reply, source, notFound);
        EXPECT_TRUE(notFound) << name;
        EXPECT_EQ(std::string(reply.begin(), reply.end()), "NOT FOUND") << name;
        EXPECT_EQ(source, 0u) << name;
    }
}

} // namespace
