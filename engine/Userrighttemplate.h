#pragma once
// The logged-in user's rights template, fields 41 to 61 of the "user_info3" record. The engine only
// keeps it; the console reads it. The fields are named after their place in the record.
#include <QString>

#include <array>
#include <cstdint>

class TCommaFieldReader;

struct CfgUserRightTemplate {
    static constexpr int kFirstField = 41;
    static constexpr int kTextCapacity = 127;

    std::uint32_t Field47 = 0;           // hexadecimal
    std::array<QString, 4> Fields48To51; // texts
    std::int32_t Field52 = 0;
    QString Field53;
    std::uint32_t Field54 = 0; // hexadecimal
    std::int32_t Field55 = 0;
    std::array<std::uint32_t, 4> Fields56To59{}; // hexadecimal
    std::uint32_t Field60 = 0;                   // hexadecimal
    std::uint32_t Field61 = 0;                   // hexadecimal
    // A "user_info3" record has filled it.
    bool Loaded = false;

    // Reads fields 41 to 61 from a reader standing at field 41 and marks the record loaded.
    void Read(TCommaFieldReader &reader);
};
