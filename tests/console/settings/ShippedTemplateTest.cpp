// The profile template the installation ships ("resources/Profiles/AdminTemplate1.pfs"): a template
// without credentials whose settings are the console's own defaults, so that a first login with it
// starts the console as a new installation should.
#include "console/settings/ProfileHeader.h"
#include "console/settings/ProfileSections.h"
#include "console/settings/Templatesettings.h"
#include "console/settings/UserProfile.h"
#include "tests/console/ConsoleTestEnvironment.h"

#include <QSet>

namespace {

const QString ShippedTemplate = QStringLiteral(PULTRA_SOURCE_DIR "/resources/Profiles/AdminTemplate1.pfs");

QSet<QString> Names(const TStringList &list) {
    QSet<QString> names;
    for (int i = 0; i < list.Count(); ++i)
        names.insert(list.Names(i));
    return names;
}

} // namespace

using ShippedTemplateTest = ConsoleTest;

TEST_F(ShippedTemplateTest, IsATemplateWithoutCredentialsHoldingTheConsolesDefaults) {
    ASSERT_TRUE(IsTemplateProfile(ShippedTemplate));
    TProfileSections sections;
    const TUserProfile profile(sections, ShippedTemplate);
    ASSERT_TRUE(profile.ReadSucceeded());
    EXPECT_TRUE(profile.UserName().isEmpty());
    EXPECT_TRUE(profile.UserPassword().isEmpty());
    EXPECT_TRUE(profile.PBXAddress().isEmpty());
    EXPECT_TRUE(profile.PBXPassword().isEmpty());
    EXPECT_EQ(profile.PBXPort(), QStringLiteral("80"));
    EXPECT_EQ(profile.PBXPortSecured(), QStringLiteral("443"));
    EXPECT_FALSE(profile.UseSecureCommunication());

    // Every key it holds is one the console writes (a misspelt key would be read as its default and go
    // unnoticed), and it reads as a section that holds nothing: every setting at its default.
    const QSize screen(1280, 1024);
    const TTemplateSettings fresh(QStringLiteral("Tahoma"), 8, screen);
    TStringList written;
    fresh.Save(&written);
    const TStringList *shipped = sections.List(TProfileSections::TemplateSettings);
    ASSERT_NE(shipped, nullptr);
    ASSERT_GT(shipped->Count(), 0);
    const QSet<QString> known = Names(written);
    for (const QString &name : Names(*shipped))
        EXPECT_TRUE(known.contains(name)) << name.toStdString();
    const auto readBack = [&screen](const TStringList *section) {
        TTemplateSettings settings(QStringLiteral("Tahoma"), 8, screen);
        settings.Load(section);
        TStringList lines;
        settings.Save(&lines);
        return lines.Text().toStdString();
    };
    const TStringList nothing;
    EXPECT_EQ(readBack(shipped), readBack(&nothing));
    // What depends on the machine (the window's place on the screen, the font, the language file) is
    // left to it.
    for (const char *name : {"Main Form Left", "Main Form Top", "Font Name", "Language File"})
        EXPECT_FALSE(Names(*shipped).contains(QString::fromLatin1(name))) << name;
    // The other sections start empty: each settings object takes its own defaults.
    for (int index = 0; index < TProfileSections::Count; ++index) {
        if (index != TProfileSections::TemplateSettings) {
            EXPECT_EQ(sections.List(index)->Count(), 0) << TProfileSections::SectionName(index).toStdString();
        }
    }
}
