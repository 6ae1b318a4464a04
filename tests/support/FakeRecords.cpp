/*
 * Builds sample records from fixed values and publishes them as files of the fake phone system. A
 * builder fills a DataFile structure and turns it into a map of numbered fields; a Serve method
 * joins such a map into one comma-separated line, encodes it and stores it in m_Files under a path
 * ending in the user or call identifier.
 */
#include "tests/support/FakeRecords.h"

// The numbers 201, 300, 301 and 302 differ, so a value that lands in the wrong field shows. The
// rights template needs its 15 entries to fill fields 47 to 61, and its entry "a,b" contains the
// very character that separates fields.
DataFile::TUserInfo FakeRecords::OperatorUserInfo() {
    DataFile::TUserInfo u;
    u.UserName = "operator";
    u.FullName = "Oper Ator";
    u.Extension = "201";
    u.ForwardOnBusy = true;
    u.ForwardUnconditional = true;
    u.ForwardNumber = "300";
    u.ForwardBusyNumber = "301";
    u.DoNotDisturb = true;
    u.FollowMeToNumber = "302";
    u.CallWaiting = true;
    u.Voicemail = true;
    u.VoicemailRingback = true;
    u.ForwardHuntgroupCalls = true;
    u.OffHookStation = true;
    u.CanIntrude = true;
    u.AbsentMsgNumber = 2;
    u.AbsentText = "Back at 2, sorry";
    u.BusyOnHeld = true;
    // The rights template, fields 47 to 61.
    u.RightTemplate = {"1F", "Admin", "Ops", "a,b", "x", "12", "Rights",  "ff",
                       "7",  "1",     "2",   "A",   "B", "C0", "DEADBEEF"};
    u.MobileTwinningNumber = "07700900123";
    u.MobileTwinning = true;
    return u;
}

FakeRecords::Fields FakeRecords::OperatorUserInfo2() {
    return DataFile::UserInfoFields(OperatorUserInfo(), false);
}

// Made from the same structure as user_info2, with just the flag changed, so an edit in
// OperatorUserInfo reaches both records.
FakeRecords::Fields FakeRecords::OperatorUserInfo3() {
    return DataFile::UserInfoFields(OperatorUserInfo(), true);
}

// The four numbers 2001 to 2004 differ for the same reason as the operator's; the two times lie
// nine seconds apart.
FakeRecords::Fields FakeRecords::CallFromAToB() {
    DataFile::TCallInfo c;
    c.CallingUser = "a";
    c.CallingCallId = "1.2.3"; // originating end
    c.CalledUser = "b";
    c.CalledCallId = "4.5.6"; // other end
    c.DialledNumber = "2001";
    c.CalledNumber = "2002";
    c.CallingNumber = "2003";
    c.ReminderNumber = "2004";
    c.UserName = "bee";
    c.StartTime = "2023/05/16 23:59:50";
    c.RecordTime = "2023/05/16 23:59:59";
    c.Internal = true;
    return DataFile::CallInfoFields(c);
}

FakeRecords::Fields FakeRecords::ParkedCall() {
    DataFile::TCallInfo c;
    c.CallingUser = "c";
    c.CallingCallId = "7.8.9";
    c.CallingNumber = "01632960123";
    c.Tag = "VIP";
    return DataFile::CallInfoFields(c);
}

// User "operator" gives "nasystemw/user_info2/operator". The fields are encoded during the call,
// so a later change to the map has to be served again.
void FakeRecords::ServeUserInfo2(const std::string &user, const Fields &fields) {
    m_Files.SetFile("nasystemw/user_info2/" + user, Utf16BE(Line(fields)));
}

void FakeRecords::ServeUserInfo3(const std::string &user, const Fields &fields) {
    m_Files.SetFile("nasystemw/user_info3/" + user, Utf16BE(Line(fields)));
}

void FakeRecords::ServeCallInfo(const std::string &callId, const Fields &fields) {
    m_Files.SetFile("nasystemw/call_info/" + callId, Utf16BE(Line(fields)));
}
