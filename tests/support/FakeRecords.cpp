#include "tests/support/FakeRecords.h"

QString FakeRecords::Line(const Fields &fields) {
    QString line;
    int next = 0;
    for (const auto &[number, text] : fields) {
        for (; next < number; ++next)
            line.append(QLatin1Char(','));
        line.append(text);
    }
    return line;
}

std::vector<std::uint8_t> FakeRecords::Utf16BE(const QString &text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
    for (const QChar c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c.unicode() >> 8));
        bytes.push_back(static_cast<std::uint8_t>(c.unicode() & 0xFF));
    }
    return bytes;
}

FakeRecords::Fields FakeRecords::OperatorUserInfo2() {
    return {
        {0, "operator"},
        {1, "Oper Ator"},
        {2, "201"},
        {3, "1"},   // forward on busy
        {4, "0"},   // forward on no answer
        {5, "1"},   // forward unconditional
        {6, "300"}, // forward destination
        {7, "301"}, // forward-on-busy destination
        {8, "1"},   // do not disturb
        {9, "302"}, // follow-me destination
        {10, "1"},  // call waiting
        {11, "1"},  // voicemail
        {25, "1"},  // voicemail ring-back
        {26, "1"},  // forward hunt-group calls
        {28, "1"},  // off-hook station
        {31, "1"},  // intrusion allowed
        {37, "2"},  // absent-message number
        {38, "\"Back at 2, sorry\""},
        {40, "1"}, // busy on held
    };
}

FakeRecords::Fields FakeRecords::OperatorUserInfo3() {
    Fields f = OperatorUserInfo2();
    // The rights template.
    f.insert({{47, "1F"},
              {48, "Admin"},
              {49, "Ops"},
              {50, "\"a,b\""},
              {51, "x"},
              {52, "12"},
              {53, "Rights"},
              {54, "ff"},
              {55, "7"},
              {56, "1"},
              {57, "2"},
              {58, "A"},
              {59, "B"},
              {60, "C0"},
              {61, "DEADBEEF"}});
    f.insert({{67, "07700900123"}, {68, "1"}}); // mobile twinning
    return f;
}

FakeRecords::Fields FakeRecords::CallFromAToB() {
    return {
        {0, "a"},
        {1, "1.2.3"}, // originating end
        {7, "b"},
        {8, "4.5.6"}, // other end
        {17, "2001"}, // dialled number
        {18, "2002"}, // called number
        {23, "2003"}, // calling number
        {26, "0"},    // not withheld
        {28, "2004"}, // reminder number
        {35, "bee"},  // user name
        {37, "2023/05/16 23:59:50"},
        {38, "2023/05/16 23:59:59"},
        {42, "1"}, // internal
    };
}

FakeRecords::Fields FakeRecords::ParkedCall() {
    return {{0, "c"}, {1, "7.8.9"}, {23, "01632960123"}, {39, "VIP"}, {42, "0"}};
}

void FakeRecords::ServeUserInfo2(const std::string &user, const Fields &fields) {
    m_Files.SetFile("nasystemw/user_info2/" + user, Utf16BE(Line(fields)));
}

void FakeRecords::ServeUserInfo3(const std::string &user, const Fields &fields) {
    m_Files.SetFile("nasystemw/user_info3/" + user, Utf16BE(Line(fields)));
}

void FakeRecords::ServeCallInfo(const std::string &callId, const Fields &fields) {
    m_Files.SetFile("nasystemw/call_info/" + callId, Utf16BE(Line(fields)));
}
