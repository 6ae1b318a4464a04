/*
 * Moves the line-key settings between a profile section and the fields of TKeyMode, with defaults
 * standing in for whatever the section lacks.
 */
#include "console/settings/KeyMode.h"

#include "console/settings/SectionValues.h"

TKeyMode *gp_KeyMode = nullptr;

namespace {

// n counts from 1, one above the index into LineIDs.
QString LineIDKey(int n) {
    return QStringLiteral("Line %1 ID").arg(n);
}

const QString LEDEmulationKey = QStringLiteral("LED Emulation");
const QString RedLEDColorKey = QStringLiteral("Red LED Color");
const QString GreenLEDColorKey = QStringLiteral("Green LED Color");
const QString LEDOffColorKey = QStringLiteral("LED Off Color");

} // namespace

void TKeyMode::SetDefaults() {
    LineCount = 0;
    LineIDs.fill(QString());
    LEDEmulation = DefaultLEDEmulation;
    RedLEDColor = DefaultRedLEDColor;
    GreenLEDColor = DefaultGreenLEDColor;
    LEDOffColor = DefaultLEDOffColor;
}

// SetDefaults also zeroes LineCount, which the loop only adds to; without that a second load would
// count on from the first. With IDs 2 and 5 filled, LineCount is 2.
void TKeyMode::Load(const TStringList *section) {
    SetDefaults();
    for (int n = 1; n <= MaxLines; ++n) {
        QString &id = LineIDs[static_cast<std::size_t>(n - 1)];
        id = ReadStringValue(section, LineIDKey(n), QString());
        if (!id.isEmpty())
            ++LineCount;
    }
    LEDEmulation = ReadIntValue(section, LEDEmulationKey, DefaultLEDEmulation);
    RedLEDColor = ReadIntValue(section, RedLEDColorKey, DefaultRedLEDColor);
    GreenLEDColor = ReadIntValue(section, GreenLEDColorKey, DefaultGreenLEDColor);
    LEDOffColor = ReadIntValue(section, LEDOffColorKey, DefaultLEDOffColor);
}

// LineCount is not written, as Load counts it anew from the IDs.
void TKeyMode::Save(TStringList *section) const {
    if (!section)
        return;
    section->Clear();
    for (int n = 1; n <= MaxLines; ++n)
        WriteStringValue(section, LineIDKey(n), LineIDs[static_cast<std::size_t>(n - 1)]);
    WriteIntValue(section, LEDEmulationKey, LEDEmulation);
    WriteIntValue(section, RedLEDColorKey, RedLEDColor);
    WriteIntValue(section, GreenLEDColorKey, GreenLEDColor);
    WriteIntValue(section, LEDOffColorKey, LEDOffColor);
}

// The index counts from 0 and is not checked against LineCount: index 0 gives "1".
QString TKeyMode::GetLineLabel(int index) const {
    return QString::number(index + 1);
}
