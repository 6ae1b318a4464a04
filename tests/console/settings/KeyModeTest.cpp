/*
 * Checks that the line IDs and LED settings survive the trip between a TKeyMode and its profile
 * section, a list of "name=value" texts. Load() starts from the defaults, reads what the section
 * holds and counts the filled IDs; Save() replaces the list with twelve lines in a fixed order.
 * The last test joins both through a profile file, using fresh objects on the reading side.
 */
#include "console/settings/KeyMode.h"
#include "console/settings/ProfileSections.h"
#include "console/settings/UserProfile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// In hex the colours are $0000FF, $00FF00 and $C0C0C0: red sits in the lowest byte.
void ExpectDefaults(const TKeyMode &mode) {
    EXPECT_EQ(mode.LineCount, 0);
    for (const QString &id : mode.LineIDs)
        EXPECT_TRUE(id.isEmpty());
    EXPECT_EQ(mode.LEDEmulation, 1);
    EXPECT_EQ(mode.RedLEDColor, 255);
    EXPECT_EQ(mode.GreenLEDColor, 65280);
    EXPECT_EQ(mode.LEDOffColor, 12632256);
}

TEST(KeyModeTest, DefaultsAtConstructionAndForAMissingSection) {
    TKeyMode mode;
    ExpectDefaults(mode);
    // Dirties the fields first, so the second check shows that loading a missing section resets
    // them.
    mode.LineCount = 3;
    mode.LineIDs[0] = "100";
    mode.LEDEmulation = 2;
    mode.Load(nullptr);
    ExpectDefaults(mode);
}

TEST(KeyModeTest, LineCountCountsFilledIDsWhereverTheyAre) {
    TStringList section;
    section.Add("Line 3 ID=200");
    section.Add("line 7 id=201");
    TKeyMode mode;
    mode.Load(&section);
    EXPECT_EQ(mode.LineCount, 2);
    EXPECT_EQ(mode.LineIDs[2], QStringLiteral("200"));
    EXPECT_EQ(mode.LineIDs[6], QStringLiteral("201"));
    EXPECT_EQ(mode.GetLineLabel(0), QStringLiteral("1"));
    EXPECT_EQ(mode.GetLineLabel(1), QStringLiteral("2"));

    // A later load counts afresh.
    TStringList one;
    one.Add("Line 2 ID=300");
    // An empty ID is not counted, so the result is 1.
    one.Add("Line 5 ID=");
    mode.Load(&one);
    EXPECT_EQ(mode.LineCount, 1);
    EXPECT_TRUE(mode.LineIDs[2].isEmpty());
}

TEST(KeyModeTest, SaveWritesTwelveLinesInOrder) {
    TStringList section;
    section.Add("Line 3 ID=200");
    section.Add("LED Emulation=3");
    // Colours load from hex, a name or a signed decimal, and are saved as decimal.
    section.Add("Red LED Color=$FF");
    section.Add("Green LED Color=green");
    section.Add("LED Off Color=-16777201");
    TKeyMode mode;
    mode.Load(&section);
    // Kept though the LED timer animates only 1 and 2.
    EXPECT_EQ(mode.LEDEmulation, 3);
    EXPECT_EQ(mode.GreenLEDColor, 65280);
    EXPECT_EQ(mode.LEDOffColor, -16777201);

    TStringList saved;
    // Must not appear in the result, since Save() replaces the list.
    saved.Add("Stale=1");
    mode.Save(&saved);
    const QStringList expected = {
        "Line 1 ID=",
        "Line 2 ID=",
        "Line 3 ID=200",
        "Line 4 ID=",
        "Line 5 ID=",
        "Line 6 ID=",
        "Line 7 ID=",
        "Line 8 ID=",
        "LED Emulation=3",
        "Red LED Color=255",
        "Green LED Color=65280",
        "LED Off Color=-16777201",
    };
    EXPECT_EQ(saved.ToQStringList(), expected);
    mode.Save(nullptr);
}

TEST(KeyModeTest, ProfileRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.pfs");
    TKeyMode written;
    written.LineIDs[0] = "10";
    written.LineIDs[7] = "80";
    written.LEDEmulation = 2;
    written.RedLEDColor = 0x0000C0;
    {
        TProfileSections sections;
        TUserProfile profile(sections, path);
        written.Save(sections.List(TProfileSections::KeyMode));
        ASSERT_TRUE(profile.SaveToFile(path));
    }
    // New objects, so the values can only have come from the file.
    TProfileSections sections;
    TUserProfile profile(sections, path);
    TKeyMode read;
    read.Load(sections.List(TProfileSections::KeyMode));
    EXPECT_EQ(read.LineCount, 2);
    EXPECT_EQ(read.LineIDs[0], QStringLiteral("10"));
    EXPECT_EQ(read.LineIDs[7], QStringLiteral("80"));
    EXPECT_EQ(read.LEDEmulation, 2);
    EXPECT_EQ(read.RedLEDColor, 0xC0);
    EXPECT_EQ(read.GreenLEDColor, 65280);
    EXPECT_EQ(read.LEDOffColor, 12632256);
}

} // namespace
