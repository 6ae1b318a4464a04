#pragma once
// The records the fake phone system serves the engine: the own user record ("user_info2",
// "user_info3"), call information and parked calls, as the field maps of the data-file writer
// (engine/DataFileWriter.h), so that a test can change a field by number before serving or reading
// it. Served through FakeDataFiles as UTF-16 big-endian.
#include "engine/DataFileWriter.h"
#include "tests/support/FakeDataFiles.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FakeRecords {
public:
    using Fields = DataFile::TFields;

    explicit FakeRecords(FakeDataFiles &files) : m_Files(files) {}

    // The fields by number, the ones between empty, joined by ','.
    static QString Line(const Fields &fields) { return DataFile::CommaLine(fields); }
    static std::vector<std::uint8_t> Utf16BE(const QString &text) { return DataFile::Utf16BE(text); }

    // The operator's own records: extension 201, forward on busy and unconditional to 300, busy
    // destination 301, do not disturb, follow-me to 302, call waiting, voicemail with ring-back,
    // hunt-group calls forwarded, off-hook station, intrusion, absent message 2 "Back at 2, sorry",
    // busy on held; user_info3 adds the rights template and mobile twinning to 07700900123.
    static DataFile::TUserInfo OperatorUserInfo();
    static Fields OperatorUserInfo2();
    static Fields OperatorUserInfo3();
    // A call from user a (call 1.2.3) to user b (call 4.5.6), 23:59:50 to 23:59:59 on 2023-05-16.
    static Fields CallFromAToB();
    // A parked call: caller 01632960123, tag "VIP".
    static Fields ParkedCall();

    void ServeUserInfo2(const std::string &user, const Fields &fields);
    void ServeUserInfo3(const std::string &user, const Fields &fields);
    // Also serves the parked call's record, which is the same file under the parked call's identifier.
    void ServeCallInfo(const std::string &callId, const Fields &fields);

private:
    FakeDataFiles &m_Files;
};
