#pragma once
// The line keys of the key-mode view (profile section "Key Mode"): the line IDs, of which only the
// number of filled ones counts, and how the line-key LEDs are animated and coloured. No dialog edits
// them; they come from the profile, for instance from an administrator's template.
#include "platform/StringList.h"

#include <QString>
#include <array>

class TKeyMode {
public:
    static constexpr int MaxLines = 8;
    // Used as well by whoever draws line keys while no instance exists.
    static constexpr int DefaultLEDEmulation = 1;
    static constexpr int DefaultRedLEDColor = 255;      // class-library colour 0x00BBGGRR: red
    static constexpr int DefaultGreenLEDColor = 65280;  // green
    static constexpr int DefaultLEDOffColor = 12632256; // light grey 0xC0C0C0

    TKeyMode() { SetDefaults(); }

    void SetDefaults();
    // Defaults first, so a missing line or section keeps its default.
    void Load(const TStringList *section);
    // Clears the section, then the eight line IDs and the four LED values: 12 lines.
    void Save(TStringList *section) const;

    // The line key's number, index + 1; never the line ID.
    QString GetLineLabel(int index) const;

    // Filled line IDs after the last load: the line keys are numbered 1 to LineCount, whichever IDs
    // were filled.
    int LineCount = 0;
    std::array<QString, MaxLines> LineIDs;
    // 1 or 2 animate the LEDs; any other value is kept but leaves them still.
    int LEDEmulation = DefaultLEDEmulation;
    int RedLEDColor = DefaultRedLEDColor;
    int GreenLEDColor = DefaultGreenLEDColor;
    int LEDOffColor = DefaultLEDOffColor;
};

// The main window's instance; null before it is made and after it is gone.
extern TKeyMode *gp_KeyMode;
