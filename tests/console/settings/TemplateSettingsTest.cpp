/*
 * Checks the console settings kept in a profile's template section, from their defaults to their
 * effect on a window. The constructor works out defaults from the font, screen size, registry and
 * last profile; Load replaces the values from a list, and Save writes them all back in a fixed
 * order. ApplyFont, ApplySkin and ApplyAppearance then put the settings on a form. Several tests
 * prepare the registry or files first, because the constructor reads them and later changes don't
 * reach an existing object.
 */
#include "console/settings/Templatesettings.h"

#include "console/settings/UserProfile.h"
#include "platform/Registry.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"
#include "tests/console/ConsoleTestEnvironment.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

// The registry key under which the tests place the Language, Skin and Profile values that the
// settings read.
const QString ProgramKey = QStringLiteral("Software\\Ovarn\\Korvo\\Pultra");

class TemplateSettingsTest : public ConsoleTest {
protected:
    // Returns void because the ASSERT macros need that. A failed ASSERT leaves just this helper,
    // and the calling test goes on.
    static void WriteRegistry(const QString &name, const QString &value) {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(ProgramKey, true));
        ASSERT_TRUE(registry.WriteString(name, value));
    }
    // Stores the bytes exactly as given, so a caller that wants a readable skin has to compress
    // the style sheet first.
    QString MakeSkinFile(const QString &name, const QByteArray &bytes) {
        QString path = Path(name);
        WriteBytes(path, bytes);
        return path;
    }
};

TEST_F(TemplateSettingsTest, SavedInTableOrderWithDefaults) {
    const TTemplateSettings settings(QStringLiteral("Tahoma"), 8, QSize(1024, 768));
    TStringList list;
    // Save must start from an empty list; otherwise this line would stand in front of the expected
    // ones.
    list.Add(QStringLiteral("Stale=1"));
    settings.Save(&list);
    const QString languageFile = ProgramDir() + QStringLiteral("/Langs/enu/enu.ini");
    // The order is part of the check. The window of 800 by 600 is centred on the 1024 by 768
    // screen: (1024-800)/2 = 112 for Left and (768-600)/2 = 84 for Top.
    const QStringList expected = {
        QStringLiteral("Mode=2"),
        QStringLiteral("Language File=") + languageFile,
        QStringLiteral("Toolbar=1"),
        QStringLiteral("Busy Lamp Fields=1"),
        QStringLiteral("Held Calls=1"),
        QStringLiteral("Park Slots=1"),
        QStringLiteral("View Mode=1"),
        QStringLiteral("Novice Mode=0"),
        QStringLiteral("Call Notes Maximum Length=16"),
        QStringLiteral("Main Form Left=112"),
        QStringLiteral("Main Form Top=84"),
        QStringLiteral("Main Form Width=800"),
        QStringLiteral("Main Form Height=600"),
        QStringLiteral("Normal Main Form Height=600"),
        QStringLiteral("Normal Call Details Panel Height=175"),
        QStringLiteral("Call Details Panel Height=175"),
        QStringLiteral("Held Calls/BLF Panel Height=175"),
        QStringLiteral("Call Details Panel Ratio=0.5"),
        QStringLiteral("Held Calls/BLF Panel Ratio=0.5"),
        QStringLiteral("Park Slot Button Rows=0"),
        QStringLiteral("Park Slot Button Columns=0"),
        QStringLiteral("Alarm Handling=1"),
        QStringLiteral("Alphabetic Key Action=2"),
        QStringLiteral("Numeric Key Action=2"),
        QStringLiteral("Apply Custom Skin=0"),
        QStringLiteral("Custom Skin="),
        QStringLiteral("Idle Call Color=3943181"),
        QStringLiteral("Incoming Alerting Call Color=255"),
        QStringLiteral("Outgoing Alerting Call Color=255"),
        QStringLiteral("Connected Call Color=32768"),
        QStringLiteral("Return Call Color=65535"),
        QStringLiteral("Font Name=Tahoma"),
        QStringLiteral("Use System Colors=0"),
        QStringLiteral("Save Option=2"),
        QStringLiteral("Pop Pultra=0"),
        QStringLiteral("Hide on Close=0"),
        QStringLiteral("Make Call Show Huntgroups=0"),
        QStringLiteral("Make Call Show Users=0"),
        QStringLiteral("Make Call Show Directory=0"),
        QStringLiteral("Show Call History=0"),
        QStringLiteral("VM Show Huntgroups=0"),
        QStringLiteral("VM Show Users=0"),
        QStringLiteral("Forward Show Huntgroups=0"),
        QStringLiteral("Forward Show Users=0"),
        QStringLiteral("Forward Show Directory=0"),
        QStringLiteral("Enabled Instant Messaging=0"),
        QStringLiteral("Auto Directory Refresh=1"),
        QStringLiteral("Retention Period=90"),
    };
    EXPECT_EQ(list.ToQStringList(), expected);
}

TEST_F(TemplateSettingsTest, NarrowScreenPutsTheWindowAtZero) {
    // The screen is one pixel smaller each way than the default window of 800 by 600, so there is
    // no room left to centre it.
    const TTemplateSettings settings(QStringLiteral("Tahoma"), 8, QSize(799, 599));
    EXPECT_EQ(settings.MainFormLeft, 0);
    EXPECT_EQ(settings.MainFormTop, 0);
}

TEST_F(TemplateSettingsTest, LoadTakesDefaultsForMissingKeys) {
    TTemplateSettings settings(QStringLiteral("Tahoma"), 8, QSize(1024, 768));
    // Three values are moved off their defaults and left out of the list. Load has to reset them,
    // so settings of a profile used before can't remain in force.
    settings.AutoDirectoryRefresh = false;
    settings.RetentionPeriod = 5;
    settings.Mode = 1;
    TStringList list;
    list.Add(QStringLiteral("View Mode=2"));
    list.Add(QStringLiteral("Call Details Panel Ratio=0.25"));
    // Text that is no number counts like a missing key: the default of 1 is taken.
    list.Add(QStringLiteral("Alarm Handling=abc"));
    list.Add(QStringLiteral("Font Name=Verdana"));
    settings.Load(&list);
    EXPECT_TRUE(settings.AutoDirectoryRefresh);
    EXPECT_EQ(settings.RetentionPeriod, 90);
    EXPECT_EQ(settings.Mode, 2);
    EXPECT_EQ(settings.ViewMode, 2);
    EXPECT_FLOAT_EQ(settings.CallDetailsPanelRatio, 0.25f);
    EXPECT_EQ(settings.AlarmHandling, 1);
    EXPECT_EQ(settings.FontName, QStringLiteral("Verdana"));

    // Saved and loaded again, the values come back.
    TStringList saved;
    settings.Save(&saved);
    // Built with a different font on purpose. The saved texts can agree only if Load takes the
    // font name from the list.
    TTemplateSettings other(QStringLiteral("Arial"), 8, QSize(1024, 768));
    other.Load(&saved);
    TStringList resaved;
    other.Save(&resaved);
    EXPECT_EQ(resaved.ToQStringList(), saved.ToQStringList());
}

// The scale is the point size over the design size of 8: 10/8 = 1.25. The button height of 25
// becomes 31.25 and is cut to 31.
TEST_F(TemplateSettingsTest, FontScaleAndButtonHeight) {
    const TTemplateSettings design(QStringLiteral("Tahoma"), 8, QSize(1024, 768));
    EXPECT_DOUBLE_EQ(design.GetFontScale(), 1.0);
    EXPECT_EQ(design.GetButtonHeight(), 25);
    const TTemplateSettings larger(QStringLiteral("Tahoma"), 10, QSize(1024, 768));
    EXPECT_DOUBLE_EQ(larger.GetFontScale(), 1.25);
    EXPECT_EQ(larger.GetButtonHeight(), 31);
}

TEST_F(TemplateSettingsTest, LanguageFileStaysTheOneInUse) {
    // Set before the settings are built, so their language file is the one for "de".
    g_LocaleExt = QStringLiteral("de");
    TTemplateSettings settings(QStringLiteral("Tahoma"), 8, QSize(1024, 768));
    TStringList list;
    list.Add(QStringLiteral("Language File=/elsewhere/Langs/fr/Data/Pultra.ini"));
    // The file named in the profile is passed over, whether it is another path or, further down,
    // empty. Save then writes the file in use, not the one that was loaded.
    settings.Load(&list);
    const QString current = ProgramDir() + QStringLiteral("/Langs/de/Data/Pultra.ini");
    EXPECT_EQ(settings.LanguageFile(), current);
    TStringList saved;
    settings.Save(&saved);
    EXPECT_EQ(saved.Values(QStringLiteral("Language File")), current);
    list.Clear();
    list.Add(QStringLiteral("Language File="));
    settings.Load(&list);
    EXPECT_EQ(settings.LanguageFile(), current);
}

TEST_F(TemplateSettingsTest, DefaultLanguageFileFollowsTheRegistry) {
    const QString file = ProgramDir() + QStringLiteral("/Langs/de/Data/Pultra.ini");
    WriteBytes(file, "[Language]\nLanguage=Deutsch\n");
    // The registry holds "DE" while the folder is "de"; the path that comes back has the folder's
    // spelling. File and registry value must both be there before the settings are constructed.
    WriteRegistry(QStringLiteral("Language"), QStringLiteral("DE"));
    const TTemplateSettings settings(QStringLiteral("Tahoma"), 8, QSize(1024, 768));
    EXPECT_EQ(settings.GetDefaultLanguageFile(), file);
    EXPECT_EQ(settings.LanguageFile(), file);
}

TEST_F(TemplateSettingsTest, CustomSkinUsableOnlyWhenItsFileExists) {
    TTemplateSettings settings(QStringLiteral("Tahoma"), 8, QSize(1024, 768));
    EXPECT_FALSE(settings.IsCustomSkinUsable());
    settings.ApplyCustomSkin = true;
    // The switch is on and a path is set, but there is no such file, so the skin doesn't count as
    // usable. The last check has the file and the switch off, which is refused as well.
    settings.CustomSkin = Path(QStringLiteral("missing.ini"));
    EXPECT_FALSE(settings.IsCustomSkinUsable());
    settings.CustomSkin =
        MakeSkinFile(QStringLiteral("skin.ini"), TSkinData::Compress(QStringLiteral("x{}")));
    EXPECT_TRUE(settings.IsCustomSkinUsable());
    settings.ApplyCustomSkin = false;
    EXPECT_FALSE(settings.IsCustomSkinUsable());
}

TEST_F(TemplateSettingsTest, CustomSkinBeforeTheFirstLogin) {
    const QString skin = MakeSkinFile(QStringLiteral("blue.ini"), TSkinData::Compress(QStringLiteral("x{}")));
    // Without a last profile: the registry's "Skin".
    WriteRegistry(QStringLiteral("Skin"), skin);
    {
        // Built in a block of its own for each registry state, since the skin is chosen during
        // construction.
        const TTemplateSettings settings(QStringLiteral("Tahoma"), 8, QSize(1024, 768));
        EXPECT_TRUE(settings.ApplyCustomSkin);
        EXPECT_EQ(settings.CustomSkin, skin);
    }
    WriteRegistry(QStringLiteral("Skin"), Path(QStringLiteral("gone.ini")));
    {
        const TTemplateSettings settings(QStringLiteral("Tahoma"), 8, QSize(1024, 768));
        // A registry skin whose file is gone is dropped completely: the switch stays off and the
        // path stays empty.
        EXPECT_FALSE(settings.ApplyCustomSkin);
        EXPECT_EQ(settings.CustomSkin, QString());
    }
    // The last profile's own choice wins over the registry.
    const QString profile = Path(QStringLiteral("Day.pfs"));
    WriteBytes(profile, "[Template Settings]\nApply Custom Skin=1\nCustom Skin=" + skin.toUtf8() + "\n");
    // This registry skin doesn't exist. If it were preferred to the profile's, the checks below
    // would find no skin at all.
    WriteRegistry(QStringLiteral("Skin"), Path(QStringLiteral("other.ini")));
    WriteRegistry(QStringLiteral("Profile"), profile);
    const TTemplateSettings settings(QStringLiteral("Tahoma"), 8, QSize(1024, 768));
    EXPECT_TRUE(settings.ApplyCustomSkin);
    EXPECT_EQ(settings.CustomSkin, skin);
    EXPECT_TRUE(settings.IsCustomSkinUsable());
}

TEST_F(TemplateSettingsTest, RegistryValues) {
    EXPECT_EQ(ReadSkinFromRegistry(), QString());
    EXPECT_EQ(ReadLastProfileUsed(), QString());
    WriteSkinToRegistry(QStringLiteral("/skins/a.ini"));
    EXPECT_EQ(ReadSkinFromRegistry(), QStringLiteral("/skins/a.ini"));
    // Writing an empty path is the way to go back to no skin; it reads like a value that was never
    // set.
    WriteSkinToRegistry(QString());
    EXPECT_EQ(ReadSkinFromRegistry(), QString());

    // The file exists under this shortened name, so the name is returned as it stands. Day.pf has
    // no file and is completed to Day.pfs, while Day.PFS already has its full ending and keeps its
    // upper case.
    const QString existing = Path(QStringLiteral("Night.pf"));
    WriteBytes(existing, "[Profile Header]\n");
    WriteRegistry(QStringLiteral("Profile"), existing);
    EXPECT_EQ(ReadLastProfileUsed(), existing);
    // An older value without its last letter gets it back.
    WriteRegistry(QStringLiteral("Profile"), Path(QStringLiteral("Day.pf")));
    EXPECT_EQ(ReadLastProfileUsed(), Path(QStringLiteral("Day.pfs")));
    WriteRegistry(QStringLiteral("Profile"), Path(QStringLiteral("Day.PFS")));
    EXPECT_EQ(ReadLastProfileUsed(), Path(QStringLiteral("Day.PFS")));
}

TEST_F(TemplateSettingsTest, FontScalesFromTheDesignSizeEveryTime) {
    const TTemplateSettings settings(QStringLiteral("DejaVu Sans"), 10, QSize(1024, 768));
    QWidget form;
    form.resize(400, 200);
    QFont designFont = form.font();
    // The form gets the design size of 8 points, from which the settings' 10 points make a scale
    // of 1.25.
    designFont.setPointSizeF(8);
    form.setFont(designFont);
    auto *button = new QPushButton(&form);
    button->setGeometry(16, 100, 94, 25);
    auto *title = new QLabel(&form);
    QFont big;
    big.setPointSizeF(16);
    // The title has a font size of its own, which must be scaled too: 16 points become 20.
    title->setFont(big);

    // The same result three times shows that scaling starts from the design geometry, not the
    // current one; otherwise the second pass would make the width 625. Fractions are cut: the
    // button's 94*1.25 = 117.5 becomes 117 and its 25*1.25 = 31.25 becomes 31.
    for (int i = 0; i < 3; ++i) {
        settings.ApplyFont(&form);
        EXPECT_EQ(form.size(), QSize(500, 250));
        EXPECT_EQ(button->geometry(), QRect(20, 125, 117, 31));
        EXPECT_DOUBLE_EQ(form.font().pointSizeF(), 10.0);
        EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 20.0);
        EXPECT_EQ(form.font().family(), QStringLiteral("DejaVu Sans"));
    }
    settings.ApplyFont(nullptr);
}

// At 8 points the scale is 1, so geometry stays untouched, but the font family is still applied.
TEST_F(TemplateSettingsTest, DesignSizeLeavesTheFormAlone) {
    const TTemplateSettings settings(QStringLiteral("DejaVu Sans"), 8, QSize(1024, 768));
    QWidget form;
    form.resize(400, 200);
    auto *button = new QPushButton(&form);
    button->setGeometry(16, 100, 94, 25);
    settings.ApplyFont(&form);
    EXPECT_EQ(form.size(), QSize(400, 200));
    EXPECT_EQ(button->geometry(), QRect(16, 100, 94, 25));
    EXPECT_EQ(form.font().family(), QStringLiteral("DejaVu Sans"));
}

TEST_F(TemplateSettingsTest, SkinAppliedAndBrokenSkinRefused) {
    const TTemplateSettings settings(QStringLiteral("DejaVu Sans"), 8, QSize(1024, 768));
    const QString sheet = QStringLiteral("QPushButton { color: navy; }");
    TSkinData skin;
    ASSERT_TRUE(skin.LoadFromFile(MakeSkinFile(QStringLiteral("good.ini"), TSkinData::Compress(sheet))));
    QWidget form;
    auto *label = new QLabel(&form);
    QFont own;
    own.setFamily(QStringLiteral("Courier"));
    // A font set on the widget itself would normally hide the form's, so the check on the label
    // shows that the family is applied to children as well.
    label->setFont(own);
    TSkinForm skinForm;
    settings.ApplyAppearance(&form, &skinForm, &skin);
    EXPECT_EQ(form.styleSheet(), sheet);
    // The skin form holds the caller's pointer, not a copy, so the skin data must outlive its use
    // there.
    EXPECT_EQ(skinForm.SkinData(), &skin);
    EXPECT_EQ(skinForm.CaptionFont.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(skinForm.CaptionFontColor, QColor(Qt::black));
    EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Sans"));

    // Data that does not inflate, a stream cut short, trailing bytes and a stream that inflates
    // past the limit all give the default look.
    const QByteArray good = TSkinData::Compress(sheet);
    // One character above the limit once inflated, though the compressed data is small. The limit
    // therefore has to be checked against the inflated size.
    const QByteArray bomb = TSkinData::Compress(QString(TSkinData::MaxStyleSheetSize + 1, QLatin1Char(' ')));
    for (const QByteArray &broken :
         {QByteArray("not a skin at all"), good.left(good.size() - 4), good + "xx", bomb, QByteArray()}) {
        // A good skin is loaded and applied before each broken one, so a failed load has to empty
        // the data and the next ApplySkin has to clear a style sheet that is really there.
        ASSERT_TRUE(skin.LoadFromCompressed(good));
        settings.ApplySkin(&form, nullptr, &skin);
        ASSERT_EQ(form.styleSheet(), sheet);
        EXPECT_FALSE(skin.LoadFromCompressed(broken));
        EXPECT_TRUE(skin.Empty());
        settings.ApplySkin(&form, nullptr, &skin);
        EXPECT_EQ(form.styleSheet(), QString());
    }
    EXPECT_FALSE(skin.LoadFromFile(Path(QStringLiteral("missing.ini"))));
    // Without skin data the form gets the default look. A missing skin form, as here and in the
    // loop, and a missing form, as in the last call, are accepted too.
    settings.ApplySkin(&form, nullptr, nullptr);
    EXPECT_EQ(form.styleSheet(), QString());
    settings.ApplySkin(nullptr, nullptr, &skin);
}

} // namespace
