/*
 * Exercises profile files from both ends: a TUserProfile is built over a TProfileSections record,
 * changed, saved, and then checked through the file's text, its bytes or a second profile read
 * from it. Header values pass through the profile's setters, while the other sections are edited
 * directly in the record's lists, and SaveToFile writes both. Building a profile replaces the
 * record's lists, so sections have to be filled after the constructor has run, not before. Header
 * reading alone, the template check and the older password form are tested through TProfileHeader
 * and IsTemplateProfile.
 */
#include "console/settings/UserProfile.h"

#include "console/settings/StoredPassword.h"
#include "platform/TextEncoding.h"
#include "tests/console/ConsoleTestEnvironment.h"

namespace {

class UserProfileTest : public ConsoleTest {
protected:
    QString File(const QString &name) const { return Path(name); }

    // The lines depend on the index, so a list saved under another section's name shows up:
    // section 3 gets "Key 3=Value 3" and "Second=30". Call it after the profile is built, since
    // the constructor swaps in empty lists.
    static void FillAllSections(TProfileSections &sections) {
        for (int i = 0; i < TProfileSections::Count; ++i) {
            // A single arg call fills both markers, because Qt replaces every occurrence of the
            // lowest-numbered one.
            sections.List(i)->Add(QStringLiteral("Key %1=Value %1").arg(i));
            sections.List(i)->Add(QStringLiteral("Second=%1").arg(i * 10));
        }
    }

    // The section names of the file, in file order.
    static QStringList SectionOrder(const QString &path) {
        QString text;
        ReadTextFile(path, text);
        QStringList names;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            // Splitting at the line feed leaves a carriage return on files with CRLF endings;
            // without the trim the closing bracket would not be the last character and no section
            // would be found.
            const QString t = line.trimmed();
            // Index 1 and size - 2 cut off both brackets: "[Key Mode]" has 10 characters and gives
            // the 8 of "Key Mode".
            if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
                names << t.mid(1, t.size() - 2);
        }
        return names;
    }

    // Works on decoded text, for checks on content. Where the encoding or the exact bytes matter,
    // the tests use ReadBytes instead.
    static QString FileText(const QString &path) {
        QString text;
        ReadTextFile(path, text);
        return text;
    }
};

// No password is set here on purpose of the byte comparison: a stored password is encrypted
// differently on each save, so two files with one would never match.
TEST_F(UserProfileTest, WrittenAndReadBackByteForByte) {
    TProfileSections sections;
    // A file that does not exist counts as a successful read and leaves the defaults.
    TUserProfile profile(sections, File(QStringLiteral("missing.pfs")));
    EXPECT_TRUE(profile.ReadSucceeded());
    FillAllSections(sections);
    profile.SetUserName(QStringLiteral("operator"));
    profile.SetPBXAddress(QStringLiteral("pbx.example/inst"));
    profile.SetPBXPort(QStringLiteral("8080"));
    profile.SetPBXPortSecured(QStringLiteral("8443"));
    profile.SetBroadcastAddress(QStringLiteral("10.0.0.255"));
    profile.SetCallWaiting(true);
    profile.SetSkipProductTour(true);
    profile.SetUseSecureCommunication(true);
    // The extension is forced.
    ASSERT_TRUE(profile.SaveToFile(File(QStringLiteral("first.txt"))));
    const QString first = File(QStringLiteral("first.pfs"));
    ASSERT_TRUE(QFileInfo::exists(first));

    // Sections are written in index order behind the header. Empty ones would be left out, so this
    // full list holds only because every section was filled.
    QStringList expected{ProfileHeaderSection};
    for (int i = 0; i < TProfileSections::Count; ++i)
        expected << TProfileSections::SectionName(i);
    EXPECT_EQ(SectionOrder(first), expected);

    TProfileSections again;
    TUserProfile read(again, first);
    ASSERT_TRUE(read.ReadSucceeded());
    EXPECT_EQ(read.UserName(), QStringLiteral("operator"));
    EXPECT_EQ(read.PBXAddress(), QStringLiteral("pbx.example/inst"));
    EXPECT_EQ(read.PBXPort(), QStringLiteral("8080"));
    EXPECT_EQ(read.PBXPortSecured(), QStringLiteral("8443"));
    EXPECT_EQ(read.BroadcastAddress(), QStringLiteral("10.0.0.255"));
    // The type was never set, so this is the default after a trip through the file.
    EXPECT_EQ(read.Type(), ProfileTypeProfile);
    EXPECT_TRUE(read.CallWaiting());
    EXPECT_FALSE(read.OffhookStation());
    EXPECT_TRUE(read.SkipProductTour());
    EXPECT_TRUE(read.UseSecureCommunication());
    // CommaText puts a whole list into one string, so a lost line, a changed value or a different
    // order all fail; the index is printed to tell which section it was.
    for (int i = 0; i < TProfileSections::Count; ++i)
        EXPECT_EQ(again.List(i)->CommaText(), sections.List(i)->CommaText()) << i;
    // With false the user password takes part in the comparison.
    EXPECT_TRUE(read.IsSame(profile, false));

    // Saving what was just read must change nothing, or a profile would drift a little with every
    // load and save.
    const QString second = File(QStringLiteral("second.pfs"));
    ASSERT_TRUE(read.SaveToFile(second));
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
    // No byte-order mark: UTF-8.
    EXPECT_FALSE(ReadBytes(first).startsWith("\xEF\xBB\xBF"));
    // Flags are written as 1 and 0, and a flag that is off is still written out.
    EXPECT_TRUE(FileText(first).contains(QStringLiteral("Call Waiting=1")));
    EXPECT_TRUE(FileText(first).contains(QStringLiteral("Offhook Station=0")));
}

// The known sections stand out of order in the input, with an unknown one between them and no
// header. Saving puts the unknown section first, adds the header and sorts the rest by index, so
// Voicemail Transfer moves from the front to the end.
TEST_F(UserProfileTest, UnknownSectionKeptAheadAndEmptySectionsLeftOut) {
    const QString path = File(QStringLiteral("p.pfs"));
    WriteBytes(path, "[Voicemail Transfer]\nMailbox=100\n[Another Program]\nA=1\nB=two\n"
                     "[Template Settings]\nMode=1\n[Key Mode]\nLine 1 ID=5\n");
    TProfileSections sections;
    TUserProfile profile(sections, path);
    // Text() ends each line with CRLF, although the file written above has bare line feeds.
    EXPECT_EQ(sections.List(TProfileSections::VoicemailTransfer)->Text(), QStringLiteral("Mailbox=100\r\n"));
    // Clearing the list is how a section is removed: an empty list is not written, so its old
    // lines must be gone after the save.
    sections.List(TProfileSections::KeyMode)->Clear();
    ASSERT_TRUE(profile.SaveToFile(path));
    EXPECT_EQ(SectionOrder(path),
              (QStringList{QStringLiteral("Another Program"), ProfileHeaderSection,
                           QStringLiteral("Template Settings"), QStringLiteral("Voicemail Transfer")}));
    // Either line ending is accepted; what counts is that the lines follow their section name
    // directly and in their old order.
    EXPECT_TRUE(FileText(path).contains(QStringLiteral("[Another Program]\r\nA=1\r\nB=two\r\n")) ||
                FileText(path).contains(QStringLiteral("[Another Program]\nA=1\nB=two\n")));
    EXPECT_FALSE(FileText(path).contains(QStringLiteral("Line 1 ID")));
}

// A template keeps both keys in the file but without values, even though the profile in memory
// holds a name and a password.
TEST_F(UserProfileTest, TemplateWritesEmptyCredentials) {
    TProfileSections sections;
    TUserProfile profile(sections, File(QStringLiteral("none.pfs")));
    profile.SetType(ProfileTypeTemplate);
    profile.SetUserName(QStringLiteral("operator"));
    profile.SetUserPassword(QStringLiteral("hunter2"));
    const QString path = File(QStringLiteral("AdminTemplate1.pfs"));
    ASSERT_TRUE(profile.SaveToFile(path));
    const QString text = FileText(path);
    // The line end is part of the search text, because "User Name=" alone would also match a line
    // that still carries a value.
    EXPECT_TRUE(text.contains(QStringLiteral("User Name=\r\n")) ||
                text.contains(QStringLiteral("User Name=\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("User Password=\r\n")) ||
                text.contains(QStringLiteral("User Password=\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("operator")));
    EXPECT_TRUE(IsTemplateProfile(path));
}

// Names are compared without regard to case when saving, so "park slot 1 id=72" counts as a repeat
// of the first line and is dropped.
TEST_F(UserProfileTest, DuplicateNameWrittenOnceWithTheFirstValue) {
    TProfileSections sections;
    TUserProfile profile(sections, File(QStringLiteral("none.pfs")));
    TStringList *list = sections.List(TProfileSections::ParkSlots);
    list->Add(QStringLiteral("Park Slot 1 ID=71"));
    list->Add(QStringLiteral("park slot 1 id=72"));
    list->Add(QStringLiteral("Park Slot 2 ID=73"));
    const QString path = File(QStringLiteral("dup.pfs"));
    ASSERT_TRUE(profile.SaveToFile(path));
    const QString text = FileText(path);
    // Counted without case, so the line is found in either spelling; "Park Slot 2 ID" does not
    // match.
    EXPECT_EQ(text.count(QStringLiteral("slot 1 id="), Qt::CaseInsensitive), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Park Slot 1 ID=71")));
    // The other values are 71 and 73, so the digits 72 can only come from the dropped line.
    EXPECT_FALSE(text.contains(QStringLiteral("72")));
}

// The rule that drops repeated names must not reach lines without a name: "just text" stands twice
// in the input and both copies have to survive.
TEST_F(UserProfileTest, LinesWithoutANameSurviveASave) {
    const QString path = File(QStringLiteral("nameless.pfs"));
    WriteBytes(path, "[Profile Header]\nUser Name=anna\n[Park Slots]\nPark Slot 1 ID=71\njust text\n"
                     "=no name\njust text\n[Door Entry]\nlonely line\n");
    TProfileSections read;
    TUserProfile first(read, path);
    // CommaText puts quotes around items that contain a space, which is why each item here is
    // quoted.
    EXPECT_EQ(read.List(TProfileSections::ParkSlots)->CommaText(),
              QStringLiteral("\"Park Slot 1 ID=71\",\"just text\",\"=no name\",\"just text\""));
    const QString saved = File(QStringLiteral("nameless-saved.pfs"));
    ASSERT_TRUE(first.SaveToFile(saved));
    TProfileSections again;
    TUserProfile second(again, saved);
    // IsSame also compares the section lists, so a dropped or reordered line fails here, and the
    // saved text is printed to show which.
    EXPECT_TRUE(first.IsSame(second, false)) << FileText(saved).toStdString();
    // A section whose only line has no name is still not empty, so it is written.
    EXPECT_EQ(again.List(TProfileSections::DoorEntry)->CommaText(), QStringLiteral("\"lonely line\""));
}

// An empty port and a missing one both fall back to the default, 80 or 443, and keys that are
// absent altogether get theirs too.
TEST_F(UserProfileTest, HeaderDefaults) {
    const QString path = File(QStringLiteral("ports.pfs"));
    // "True" is accepted for a flag as well as the 1 that saving writes.
    WriteBytes(path, "[Profile Header]\nPBX Port=\nPBX Port Secured=\nCall Waiting=True\n");
    TProfileHeader header;
    // The file was written as ports.pfs but is asked for as ports.ini, so loading depends on the
    // extension being replaced, as on saving. Success alone does not prove which file was read,
    // since a missing one loads as well.
    ASSERT_TRUE(header.LoadFromFile(File(QStringLiteral("ports.ini"))));
    EXPECT_EQ(header.PBXPort(), QStringLiteral("80"));
    EXPECT_EQ(header.PBXPortSecured(), QStringLiteral("443"));
    EXPECT_EQ(header.BroadcastAddress(), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(header.Type(), ProfileTypeProfile);
    EXPECT_TRUE(header.CallWaiting());

    TProfileHeader missing;
    EXPECT_TRUE(missing.LoadFromFile(File(QStringLiteral("nothing.pfs"))));
    EXPECT_EQ(missing.PBXPort(), QStringLiteral("80"));
    EXPECT_EQ(missing.UserName(), QString());
}

TEST_F(UserProfileTest, PasswordsAreStoredEncrypted) {
    TProfileSections sections;
    TUserProfile profile(sections, File(QStringLiteral("none.pfs")));
    profile.SetUserName(QStringLiteral("operator"));
    profile.SetUserPassword(QStringLiteral("hunter2"));
    const QString path = File(QStringLiteral("secret.pfs"));
    ASSERT_TRUE(profile.SaveToFile(path));
    const QByteArray first = ReadBytes(path);
    EXPECT_FALSE(first.contains("hunter2"));
    // The marker follows the equals sign directly; it tells an encrypted value from one in the
    // older form.
    EXPECT_TRUE(first.contains(("User Password=" + StoredPasswordMarker).toUtf8()));
    // The PBX password is empty and written empty.
    EXPECT_TRUE(first.contains("PBX Password=\r\n") || first.contains("PBX Password=\n"));
    // Nothing was changed between the two saves, yet the bytes differ, because the password is
    // encrypted afresh each time. Comparing files is therefore no way to see whether a profile has
    // changed; IsSame is.
    ASSERT_TRUE(profile.SaveToFile(path));
    EXPECT_NE(ReadBytes(path), first);

    TProfileSections again;
    TUserProfile read(again, path);
    EXPECT_EQ(read.UserPassword(), QStringLiteral("hunter2"));
    // A profile read back is unchanged, although its encrypted form differs.
    EXPECT_TRUE(read.IsSame(profile, false));

    // From here on the keys are looked for in another folder, as for another user. The read above
    // has to come first, as it needs the key the password was saved with. A password that cannot
    // be decrypted reads as empty, and the rest of the header still loads.
    const TEnvironmentVariable otherUser("PULTRA_KEY_DIR", Path(QStringLiteral("other-keys")));
    TProfileSections foreign;
    TUserProfile other(foreign, path);
    EXPECT_EQ(other.UserPassword(), QString());
    EXPECT_EQ(other.UserName(), QStringLiteral("operator"));
}

TEST_F(UserProfileTest, OlderScrambledPasswordIsRead) {
    std::string scrambled = "hunter2";
    // Works in place: after the call the string holds the scrambled form, which goes into the file
    // with no marker before it.
    ScramblePassword(scrambled);
    const QString path = File(QStringLiteral("old.pfs"));
    // The pieces are joined as bytes, so the scrambled characters reach the file without passing
    // through a text encoding.
    WriteBytes(path, QByteArray("[Profile Header]\nUser Name=op\nUser Password=") +
                         QByteArray::fromStdString(scrambled) + "\n");
    TProfileHeader header;
    ASSERT_TRUE(header.LoadFromFile(path));
    EXPECT_EQ(header.UserPassword(), QStringLiteral("hunter2"));
}

// Each step changes one side and then evens it out again, so every expectation depends on a single
// difference.
TEST_F(UserProfileTest, IsSameComparesWhatTheOperatorChanges) {
    TProfileSections a;
    TUserProfile left(a, File(QStringLiteral("none.pfs")));
    // Each profile needs a record of its own; with a shared one the section lists could not
    // differ.
    TProfileSections b;
    TUserProfile right(b, File(QStringLiteral("none.pfs")));
    left.SetUserPassword(QStringLiteral("one"));
    right.SetUserPassword(QStringLiteral("one"));
    EXPECT_TRUE(left.IsSame(right, false));

    // Not compared: secure communication, ports, PBX password.
    right.SetUseSecureCommunication(true);
    right.SetPBXPort(QStringLiteral("81"));
    right.SetPBXPortSecured(QStringLiteral("444"));
    right.SetPBXPassword(QStringLiteral("x"));
    EXPECT_TRUE(left.IsSame(right, false));

    right.SetUserPassword(QStringLiteral("two"));
    EXPECT_FALSE(left.IsSame(right, false));
    // True leaves the user password out of the comparison, so "one" against "two" no longer
    // counts.
    EXPECT_TRUE(left.IsSame(right, true));
    // When the left profile is a template its password is not compared, even with false. The types
    // differ now as well, so the type is not compared either.
    left.SetType(ProfileTypeTemplate);
    EXPECT_TRUE(left.IsSame(right, false));
    left.SetType(ProfileTypeProfile);
    // Back to equal passwords, so that only the next change can make the profiles differ.
    right.SetUserPassword(QStringLiteral("one"));

    right.SetOffhookStation(true);
    EXPECT_FALSE(left.IsSame(right, true));
    right.SetOffhookStation(false);

    // The lists are compared too: a line on one side makes the profiles differ, and the same line
    // on the other makes them equal again.
    b.List(TProfileSections::DoorEntry)->Add(QStringLiteral("Door 1 Name=Front"));
    EXPECT_FALSE(left.IsSame(right, true));
    a.List(TProfileSections::DoorEntry)->Add(QStringLiteral("Door 1 Name=Front"));
    EXPECT_TRUE(left.IsSame(right, true));
}

// The file is read first and the login values are laid over it, so what was typed wins and what
// only the file holds stays.
TEST_F(UserProfileTest, FromLoginRecord) {
    const QString path = File(QStringLiteral("login.pfs"));
    // The name and port differ from those in the login record, so each check shows which source
    // won.
    WriteBytes(path, "[Profile Header]\nUser Name=file-user\nPBX Port=9\n[Template Settings]\nMode=1\n");
    LoginInfo_t login;
    login.ProfilePath = path;
    login.UserName = QStringLiteral("typed-user");
    login.Password = "typed-pass";
    login.Address = QStringLiteral("10.0.0.1");
    // A typed address takes precedence over Address when it is not empty.
    login.TypedAddress = QStringLiteral("pbx/inst");
    login.Port = QStringLiteral("8080");
    login.OffhookStation = true;
    login.Type = ProfileTypeTemplate;
    login.UseSecureCommunication = true;

    TProfileSections sections;
    TUserProfile profile(sections, &login, false);
    EXPECT_TRUE(profile.ReadSucceeded());
    EXPECT_EQ(profile.UserName(), QStringLiteral("typed-user"));
    EXPECT_EQ(profile.UserPassword(), QStringLiteral("typed-pass"));
    EXPECT_EQ(profile.PBXAddress(), QStringLiteral("pbx/inst"));
    EXPECT_EQ(profile.PBXPort(), QStringLiteral("8080"));
    // Neither the file nor the record gives a secured port, so the default remains.
    EXPECT_EQ(profile.PBXPortSecured(), QStringLiteral("443"));
    EXPECT_TRUE(profile.OffhookStation());
    EXPECT_TRUE(profile.IsTemplate());
    EXPECT_TRUE(profile.UseSecureCommunication());
    EXPECT_EQ(sections.List(TProfileSections::TemplateSettings)->Text(), QStringLiteral("Mode=1\r\n"));

    login.TypedAddress.clear();
    TProfileSections admin;
    // With true as the last argument the user name comes from the file and not from the login
    // record.
    TUserProfile kept(admin, &login, true);
    EXPECT_EQ(kept.UserName(), QStringLiteral("file-user"));
    EXPECT_EQ(kept.PBXAddress(), QStringLiteral("10.0.0.1"));
}

TEST_F(UserProfileTest, ConstructorsReplaceTheRecordsLists) {
    TProfileSections sections;
    // Gives the record lists, and below an old line, for the constructor to replace.
    sections.Renew();
    sections.List(TProfileSections::KeyMode)->Add(QStringLiteral("Old=1"));
    // Do not read through this pointer once the profile is built, as its list is freed by then.
    // Comparing it with the new list would prove nothing either, since the allocator may hand out
    // the same address again.
    const TStringList *old = sections.List(TProfileSections::KeyMode);
    TUserProfile profile(sections, File(QStringLiteral("none.pfs")));
    for (int i = 0; i < TProfileSections::Count; ++i) {
        ASSERT_NE(sections.List(i), nullptr);
        // A count of zero in each section shows that "Old=1" was not carried over.
        EXPECT_EQ(sections.List(i)->Count(), 0);
    }
    // The old list is gone (AddressSanitizer sees it freed, not leaked).
    (void)old;
}

TEST_F(UserProfileTest, UnreadableFileIsAFailedReadNotAnException) {
    const QString path = File(QStringLiteral("folder.pfs"));
    // A folder in the file's place cannot be opened as a file whatever rights the user has, which
    // removing read permission would not ensure for root.
    ASSERT_TRUE(QDir().mkpath(path));
    TProfileSections sections;
    TUserProfile profile(sections, path);
    // Unlike a missing file, one that exists but cannot be read is reported as a failure.
    EXPECT_FALSE(profile.ReadSucceeded());
    // The lists exist even after a failed read, so callers can use the record without checking for
    // null.
    EXPECT_NE(sections.List(0), nullptr);
    EXPECT_FALSE(profile.SaveToFile(path));
    TProfileHeader header;
    EXPECT_FALSE(header.LoadFromFile(path));
    EXPECT_FALSE(IsTemplateProfile(path));
}

TEST_F(UserProfileTest, FileWithByteOrderMarkKeepsItsEncoding) {
    const QString path = File(QStringLiteral("wide.pfs"));
    // The u with umlaut, U+00FC, is the byte pair FC 00 in UTF-16LE, so reading the file as UTF-8
    // would garble the name.
    WriteBytes(path, EncodeText(QStringLiteral("[Profile Header]\r\nUser Name=J\u00FCrgen\r\n"),
                                TTextEncoding::UTF16LE));
    TProfileSections sections;
    TUserProfile profile(sections, path);
    EXPECT_EQ(profile.UserName(), QStringLiteral("J\u00FCrgen"));
    ASSERT_TRUE(profile.SaveToFile(path));
    // FF FE is the UTF-16LE byte-order mark. The encoding of the file read carries over to the
    // save, where a new file gets UTF-8 without a mark.
    EXPECT_TRUE(ReadBytes(path).startsWith("\xFF\xFE"));
    TProfileHeader header;
    ASSERT_TRUE(header.LoadFromFile(path));
    EXPECT_EQ(header.UserName(), QStringLiteral("J\u00FCrgen"));
}

// Only a header whose Type is exactly "Template" makes a template: the match is case-sensitive,
// and neither a missing file nor template settings without a header is enough.
TEST_F(UserProfileTest, TemplateProfileTable) {
    struct TCase {
        const char *Content; // null: no file
        bool Expected;
    };
    const TCase cases[] = {{nullptr, false},
                           {"[Profile Header]\nType=Template\n", true},
                           {"[Profile Header]\nType=template\n", false},
                           {"[Profile Header]\nType=Profile\n", false},
                           {"[Template Settings]\nMode=1\n", false}};
    int n = 0;
    for (const TCase &c : cases) {
        // Each case has a file name of its own, so the first case, which writes nothing, finds no
        // t0.pfs and no later case sees an earlier file.
        const QString path = File(QStringLiteral("t%1.pfs").arg(n++));
        if (c.Content)
            WriteBytes(path, c.Content);
        EXPECT_EQ(IsTemplateProfile(path), c.Expected) << (c.Content ? c.Content : "(none)");
    }
}

} // namespace
