/*
 * Reads one record's fields strictly in order, each read moving the reader on to the next field.
 */
#include "engine/Userrighttemplate.h"

#include "engine/CommaFieldReader.h"

namespace {
constexpr int kUnreadLeadingFields = 6; // 41 to 46
}

void CfgUserRightTemplate::Read(TCommaFieldReader &reader) {
    // Nothing is stored for the skipped fields; six steps from 41 leave the reader at 47.
    reader.Skip(kUnreadLeadingFields);
    Field47 = reader.ReadHex();
    for (QString &text : Fields48To51)
        text = reader.ReadText(kTextCapacity);
    Field52 = static_cast<std::int32_t>(reader.ReadUnsigned());
    Field53 = reader.ReadText(kTextCapacity);
    Field54 = reader.ReadHex();
    Field55 = static_cast<std::int32_t>(reader.ReadUnsigned());
    for (std::uint32_t &value : Fields56To59)
        value = reader.ReadHex();
    Field60 = reader.ReadHex();
    Field61 = reader.ReadHex();
    Loaded = true;
}
