/*
 * Checks TMemIniFile and TIniFile through real files in a temporary folder. The usual path is to
 * write raw bytes, load them, read or change values through the object, call UpdateFile and
 * compare the bytes on disk. Comparing bytes matters because comments, blank lines, spacing, line
 * ends and encoding all have to survive a load and a save. TMemIniFile holds its changes in memory
 * until UpdateFile, whereas TIniFile puts each change on disk at once, so their tests look at the
 * file at different moments.
 */
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

// gtest finds PrintTo through the argument's namespace, so this stands in the global one beside
// QString and not in the unnamed one below. The quotes make blanks at either end visible in a
// failure message.
static void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Dir.isValid()); }

    // Builds the path only; the file need not exist, which the tests of missing files use.
    QString PathOf(const QString &name) const { return m_Dir.filePath(name); }

    // Opens without the Text flag, so CR LF and LF reach the disk exactly as given. The file is
    // closed when the function returns, so a reader opened on the returned path sees all the
    // bytes.
    QString Write(const QString &name, const QByteArray &bytes) const {
        const QString path = PathOf(name);
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
        // void functions.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Returns a marker for a file that cannot be opened, so that a missing file never compares
    // equal to an empty one.
    static QByteArray Read(const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return file.readAll();
    }

    static QStringList Lines(const TStringList &list) { return list.ToQStringList(); }

    QTemporaryDir m_Dir;
};

// Holds the things a careless rewrite would lose: a comment ahead of the first section, blank
// lines, a comment that contains "=", blanks around a key and its value, and a quoted value.
const QByteArray kSample = "; language file\r\n"
                           "\r\n"
                           "[Language]\r\n"
                           "Language=English\r\n"
                           "Character Set=0\r\n"
                           "\r\n"
                           "; the form texts: key=value\r\n"
                           "[Translations]\r\n"
                           "  Main.Caption = Pultra \r\n"
                           "Main.OK.Hint=\"Quoted\"\r\n"
                           "\r\n"
                           "[Messages]\r\n"
                           "Connected=Verbunden\r\n";

// A file keeps the line ends it was read with: the program's own CR LF, or an administrator's LF.
TEST_F(IniFileTest, UpdateFileWritesTheFileBackByteForByte) {
    // replace works in place, so the LF variant is made from a copy and kSample stays as it is for
    // the other tests.
    for (const QByteArray &sample : {kSample, QByteArray(kSample).replace("\r\n", "\n")}) {
        SCOPED_TRACE(sample.contains('\r') ? "CR LF" : "LF");
        const QString path = Write("lang.ini", sample);
        {
            TMemIniFile ini(path);
            EXPECT_TRUE(ini.Loaded());
            // A file without a byte order mark reports Default.
            EXPECT_EQ(ini.Encoding(), TTextEncoding::Default);
            ASSERT_TRUE(ini.UpdateFile());
        }
        EXPECT_EQ(Read(path), sample);

        TMemIniFile ini(path);
        // With false, Rename keeps the loaded content and only changes where the next UpdateFile
        // writes.
        ini.Rename(PathOf("copy.ini"), false);
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_EQ(Read(PathOf("copy.ini")), sample);
    }
}

TEST_F(IniFileTest, ReadsKeysAndValuesTrimmedQuotesKept) {
    TMemIniFile ini(Write("lang.ini", kSample));
    EXPECT_EQ(ini.ReadString("Translations", "Main.Caption", "def"), "Pultra");
    EXPECT_EQ(ini.ReadString("Translations", "Main.OK.Hint", "def"), "\"Quoted\"");
    // The comment line has an "=" in it, but its text before the "=" is not a key, so the default
    // comes back. The key list below leaves it out as well.
    EXPECT_EQ(ini.ReadString("Language", "; the form texts: key", "def"), "def");

    TStringList keys;
    ini.ReadSection("Language", keys);
    EXPECT_EQ(Lines(keys), (QStringList{"Language", "Character Set"}));
    // The same list is passed again and ends up with this section's keys alone: ReadSection
    // replaces what the list held.
    ini.ReadSection("translations", keys);
    EXPECT_EQ(Lines(keys), (QStringList{"Main.Caption", "Main.OK.Hint"}));

    TStringList values;
    ini.ReadSectionValues("Translations", values);
    // The pairs are rebuilt from the trimmed key and value, so the blanks around "Main.Caption =
    // Pultra" are gone here although the file keeps them.
    EXPECT_EQ(Lines(values), (QStringList{"Main.Caption=Pultra", "Main.OK.Hint=\"Quoted\""}));
    EXPECT_EQ(values.Values("main.caption"), "Pultra");
}

TEST_F(IniFileTest, LooksUpSectionsAndKeysWithoutRegardToCase) {
    TMemIniFile ini(Write("lang.ini", kSample));
    EXPECT_EQ(ini.ReadString("LANGUAGE", "language", ""), "English");
    // Blanks around the section name are dropped before the lookup.
    EXPECT_EQ(ini.ReadString(" messages ", "CONNECTED", ""), "Verbunden");
    EXPECT_TRUE(ini.ValueExists("language", "CHARACTER SET"));
    EXPECT_FALSE(ini.ValueExists("language", "Locale ID"));
    EXPECT_TRUE(ini.SectionExists("TRANSLATIONS"));
    EXPECT_FALSE(ini.SectionExists("Nothing"));

    // Writing under a different case has to find the existing key. If it did not, the section
    // would hold two, and the count below would be 2.
    ini.WriteString("MESSAGES", "connected", "Verbunden!");
    EXPECT_EQ(ini.ReadString("Messages", "Connected", ""), "Verbunden!");
    TStringList keys;
    ini.ReadSection("Messages", keys);
    EXPECT_EQ(keys.Count(), 1);
}

TEST_F(IniFileTest, KeepsSectionAndKeyOrderAndAppendsNewOnes) {
    TMemIniFile ini(Write("lang.ini", kSample));
    ini.WriteString("Language", "Locale ID", "1033");
    // Zeta before Alpha shows that new sections are appended in the order of writing and not
    // sorted.
    ini.WriteString("Zeta", "k", "v");
    ini.WriteString("Alpha", "k", "v");
    // Overwriting a value leaves its key where it was, first in the section.
    ini.WriteString("Language", "Language", "Deutsch");

    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(Lines(sections), (QStringList{"Language", "Translations", "Messages", "Zeta", "Alpha"}));
    TStringList keys;
    ini.ReadSection("Language", keys);
    EXPECT_EQ(Lines(keys), (QStringList{"Language", "Character Set", "Locale ID"}));

    // Only the changed line is written anew. "  Main.Caption = Pultra " keeps its odd spacing
    // because nothing touched it, and the new sections follow the last line with no blank line
    // between them.
    ASSERT_TRUE(ini.UpdateFile());
    // The new key goes before the blank line that closes its section.
    EXPECT_EQ(Read(ini.FileName()), QByteArray("; language file\r\n"
                                               "\r\n"
                                               "[Language]\r\n"
                                               "Language=Deutsch\r\n"
                                               "Character Set=0\r\n"
                                               "Locale ID=1033\r\n"
                                               "\r\n"
                                               "; the form texts: key=value\r\n"
                                               "[Translations]\r\n"
                                               "  Main.Caption = Pultra \r\n"
                                               "Main.OK.Hint=\"Quoted\"\r\n"
                                               "\r\n"
                                               "[Messages]\r\n"
                                               "Connected=Verbunden\r\n"
                                               "[Zeta]\r\n"
                                               "k=v\r\n"
                                               "[Alpha]\r\n"
                                               "k=v\r\n"));
}

TEST_F(IniFileTest, ErasedSectionWrittenAgainMovesToTheEnd) {
    TMemIniFile ini(Write("p.pfs", "[Profile Header]\r\nType=Profile\r\n[Unknown]\r\nx=1\r\n"));
    // Erasing removes the header along with the keys, so the later write starts a new section
    // behind [Unknown].
    ini.EraseSection("profile header");
    EXPECT_FALSE(ini.SectionExists("Profile Header"));
    ini.WriteString("Profile Header", "Type", "Template");
    // Deleting the last key leaves the header in place, which is why [Unknown] keeps its position
    // when y is written.
    ini.DeleteKey("unknown", "X");
    ini.WriteString("Unknown", "y", "");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(ini.FileName()), QByteArray("[Unknown]\r\ny=\r\n[Profile Header]\r\nType=Template\r\n"));
    // A stored empty value is a value, so the default is not used.
    EXPECT_EQ(ini.ReadString("Unknown", "y", "def"), "");
}

TEST_F(IniFileTest, NewKeyInASectionOfCommentsGoesBeforeItsBlankLines) {
    // [A] has a comment and a blank line but no key, and [B] has nothing at all. The new key goes
    // after the comment and before the blank line in [A], and right after the header in [B].
    TMemIniFile ini(Write("c.ini", "[A]\r\n; about A\r\n\r\n[B]\r\n"));
    ini.WriteString("A", "k", "v");
    ini.WriteString("B", "k", "v");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(ini.FileName()), QByteArray("[A]\r\n; about A\r\nk=v\r\n\r\n[B]\r\nk=v\r\n"));
}

TEST_F(IniFileTest, DuplicateSectionMergesIntoTheFirst) {
    // [a] is the same section as [A]. Its lines move to the end of the first one, giving x=1, y=2,
    // x=9.
    TMemIniFile ini(Write("dup.ini", "[A]\r\nx=1\r\n[B]\r\nz=3\r\n[a]\r\ny=2\r\nx=9\r\n"));
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(Lines(sections), (QStringList{"A", "B"}));
    EXPECT_EQ(ini.ReadString("A", "y", ""), "2");
    // The first x wins. The later x=9 cannot be seen by a lookup, but it stays in the file.
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    ASSERT_TRUE(ini.UpdateFile());
    // Saving writes the merged layout, so in this case the file does change although no value was
    // written.
    EXPECT_EQ(Read(ini.FileName()), QByteArray("[A]\r\nx=1\r\ny=2\r\nx=9\r\n[B]\r\nz=3\r\n"));
}

TEST_F(IniFileTest, SectionNamesTrimmedAndHeaderOnlySectionHasNoKeys) {
    TMemIniFile ini(Write("s.ini", "[  Spaced  ]\r\n; only a comment\r\n[Next]\r\nk=v\r\n"));
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(Lines(sections), (QStringList{"Spaced", "Next"}));
    // ReadSections lists the section from its header, but SectionExists asks for at least one key,
    // and a comment is none.
    EXPECT_FALSE(ini.SectionExists("Spaced"));
    TStringList keys;
    ini.ReadSectionValues("Spaced", keys);
    EXPECT_EQ(keys.Count(), 0);
}

TEST_F(IniFileTest, NumbersAndBooleans) {
    TMemIniFile ini(Write("n.ini",
                          "[N]\r\n"
                          "dec=42\r\nneg=-7\r\nhex=0x1F\r\ndollar=$ff\r\nall=$FFFFFFFF\r\n"
                          "big=2147483648\r\nmin=-2147483648\r\nword=abc\r\nempty=\r\nspaced= 12 \r\n"
                          "half=1.5\r\ncomma=1,5\r\n"));
    // The default of -99 marks a text that does not count as an integer. $FFFFFFFF is taken as 32
    // bits and gives -1, while decimal 2147483648 is one above the largest int and gives the
    // default. A fraction such as 1.5 is not cut to 1.
    const std::vector<std::pair<const char *, int>> ints{
        {"dec", 42},        {"neg", -7},   {"hex", 31},    {"dollar", 255}, {"all", -1},      {"big", -99},
        {"min", INT32_MIN}, {"word", -99}, {"empty", -99}, {"spaced", 12},  {"missing", -99}, {"half", -99},
    };
    for (const auto &[key, expected] : ints)
        EXPECT_EQ(ini.ReadInteger("N", key, -99), expected) << key;

    // Any nonzero integer reads as true, so 42 and -7 override a default of false. Text that is no
    // number, an empty value and a missing key give the default.
    const std::vector<std::tuple<const char *, bool, bool>> bools{
        // key, default, expected
        {"dec", false, true},   {"neg", false, true},  {"word", true, true},
        {"word", false, false}, {"empty", true, true}, {"missing", true, true},
    };
    for (const auto &[key, def, expected] : bools)
        EXPECT_EQ(ini.ReadBool("N", key, def), expected) << key;

    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "half", 0), 1.5);
    // The decimal sign is a point; "1,5" gives the default and not 1 or 1.5.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "comma", -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "dec", 0), 42);

    ini.WriteBool("W", "on", true);
    ini.WriteBool("W", "off", false);
    ini.WriteInteger("W", "int", -12);
    ini.WriteFloat("W", "float", 0.25);
    // 0.1 has no exact binary form, so this checks that the text is the short "0.1" and not a long
    // row of digits.
    ini.WriteFloat("W", "tenth", 0.1);
    TStringList lines;
    ini.ReadSectionValues("W", lines);
    EXPECT_EQ(Lines(lines), (QStringList{"on=1", "off=0", "int=-12", "float=0.25", "tenth=0.1"}));
    // Read with a default of true, so false can only come from the stored 0.
    ini.WriteInteger("W", "zero", 0);
    EXPECT_FALSE(ini.ReadBool("W", "zero", true));
}

TEST_F(IniFileTest, MissingFileStartsEmptyAndUpdateCreatesIt) {
    const QString path = PathOf("new.ini");
    TMemIniFile ini(path);
    // A missing file is no error: the object starts empty, and Loaded() is how a caller can tell.
    EXPECT_FALSE(ini.Loaded());
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
    ini.WriteString("User Profiles", "alice", "201");
    ini.WriteString("User Profiles", "bob", "202");
    EXPECT_EQ(ini.ReadString("user profiles", "ALICE", ""), "201");
    // The values can already be read back from memory, yet nothing is on disk before UpdateFile.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(ini.UpdateFile());
    // A new file gets CR LF, as there are no existing line ends to keep.
    EXPECT_EQ(Read(path), QByteArray("[User Profiles]\r\nalice=201\r\nbob=202\r\n"));

    TMemIniFile again(path);
    EXPECT_TRUE(again.Loaded());
    EXPECT_EQ(again.ReadString("User Profiles", "bob", ""), "202");
}

TEST_F(IniFileTest, UpdateFileFailureIsReported) {
    TMemIniFile ini(PathOf("no/such/folder/x.ini"));
    ini.WriteString("S", "k", "v");
    // The folder does not exist, and UpdateFile reports that through its result instead of
    // throwing.
    EXPECT_FALSE(ini.UpdateFile());
}

TEST_F(IniFileTest, UnreadableExistingFileThrows) {
    // A folder under the file's name exists but cannot be read as a file. Unlike a missing file it
    // must throw, since starting empty would hide content that is there. It also fails for a
    // privileged user, whom file permissions would not stop.
    ASSERT_TRUE(QDir(m_Dir.path()).mkdir("folder.ini"));
    EXPECT_THROW(TMemIniFile ini(PathOf("folder.ini")), std::runtime_error);
}

struct EncodingCase {
    const char *Name;
    TTextEncoding Encoding;
    // The bytes the file must start with. They are built from a C string, so a mark containing a
    // zero byte would be cut off there.
    QByteArray Mark;
};

class IniFileEncoding : public IniFileTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(IniFileEncoding, FileIsWrittenBackInTheEncodingItWasReadIn) {
    // The euro sign lies outside Latin-1 and takes three bytes in UTF-8, so an encoding mixed up
    // on the way would show in the value or the bytes.
    const QString original = QString::fromUtf8("[Messages]\r\nConnected=Verbunden \u00fc\u20ac\r\n");
    const QByteArray bytes = EncodeText(original, GetParam().Encoding);
    ASSERT_TRUE(bytes.startsWith(GetParam().Mark));
    const QString path = Write("enc.ini", bytes);

    TMemIniFile ini(path);
    EXPECT_TRUE(ini.Loaded());
    EXPECT_EQ(ini.Encoding(), GetParam().Encoding);
    EXPECT_EQ(ini.ReadString("Messages", "Connected", ""), QString::fromUtf8("Verbunden \u00fc\u20ac"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(path), bytes);

    // The added line has to come out in the file's encoding too, with no second mark. That is why
    // the expected bytes encode the whole text at once.
    ini.WriteString("Messages", "Disconnected", QString::fromUtf8("Getrennt \u00e4"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(path), EncodeText(original + QString::fromUtf8("Disconnected=Getrennt \u00e4\r\n"),
                                     GetParam().Encoding));
}

// Utf8Bom and Utf8 hold the same text encoding and differ in the mark, which has to be neither
// lost nor added on saving.
INSTANTIATE_TEST_SUITE_P(Encodings, IniFileEncoding,
                         ::testing::Values(EncodingCase{"Utf16Le", TTextEncoding::UTF16LE, "\xFF\xFE"},
                                           EncodingCase{"Utf16Be", TTextEncoding::UTF16BE, "\xFE\xFF"},
                                           EncodingCase{"Utf8Bom", TTextEncoding::UTF8, "\xEF\xBB\xBF"},
                                           EncodingCase{"Utf8", TTextEncoding::Default, ""}),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST_F(IniFileTest, FallbackEncodingForFilesWithoutMark) {
    const QByteArray bytes = EncodeText("[S]\r\nk=v\r\n", TTextEncoding::UTF16LENoBOM);
    const QString path = Write("le.ini", bytes);
    // Nothing in these bytes names their encoding, so the second argument supplies it for files
    // without a mark.
    TMemIniFile ini(path, TTextEncoding::UTF16LENoBOM);
    EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(path), bytes);

    // For a file that does not exist yet, the same argument decides how it is first written.
    TMemIniFile fresh(PathOf("fresh.ini"), TTextEncoding::UTF16BE);
    fresh.WriteString("S", "k", "v");
    ASSERT_TRUE(fresh.UpdateFile());
    EXPECT_EQ(Read(fresh.FileName()), EncodeText("[S]\r\nk=v\r\n", TTextEncoding::UTF16BE));
}

TEST_F(IniFileTest, LineBreaksCannotAddLines) {
    TMemIniFile ini(PathOf("inject.ini"));
    // Each CR LF becomes one blank. Written as it stands, this value would put a section header
    // and a key of its own into the file.
    ini.WriteString("S", "name", "evil\r\n[Profile Header]\r\nType=Template");
    ASSERT_TRUE(ini.UpdateFile());
    // A second object parses the file from disk, since the first one would only show what it holds
    // in memory.
    TMemIniFile back(ini.FileName());
    TStringList sections;
    back.ReadSections(sections);
    EXPECT_EQ(Lines(sections), (QStringList{"S"}));
    EXPECT_EQ(back.ReadString("S", "name", ""), "evil [Profile Header] Type=Template");
}

TEST_F(IniFileTest, StringsOutAndIn) {
    TMemIniFile ini(Write("lang.ini", kSample));
    TStringList lines;
    ini.GetStrings(lines);
    // The strings are the complete file text, with comments and blank lines, and not just the
    // keys.
    EXPECT_EQ(lines.Text().toUtf8(), kSample);

    TStringList replacement;
    replacement.SetText("[X]\r\na=1\r\n");
    // Replaces the whole content; nothing of the sample is left.
    ini.SetStrings(replacement);
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(Lines(sections), (QStringList{"X"}));
    ini.Clear();
    ini.ReadSections(sections);
    EXPECT_EQ(sections.Count(), 0);
}

TEST_F(IniFileTest, RenameWithReloadReadsTheOtherFile) {
    const QString other = Write("other.ini", "[O]\r\nk=other\r\n");
    TMemIniFile ini(Write("lang.ini", kSample));
    // With true, the other file's content takes the place of the loaded one; the two are not
    // merged.
    ini.Rename(other, true);
    EXPECT_TRUE(ini.Loaded());
    EXPECT_EQ(ini.ReadString("O", "k", ""), "other");
    EXPECT_FALSE(ini.SectionExists("Language"));
    // Reloading from a missing file empties the object and does not throw, just like constructing
    // it on such a path.
    ini.Rename(PathOf("none.ini"), true);
    EXPECT_FALSE(ini.Loaded());
    EXPECT_FALSE(ini.SectionExists("O"));
}

TEST_F(IniFileTest, IniFileWritesThroughOnEveryChange) {
    const QString path = PathOf("through.ini");
    TIniFile ini(path);
    ini.WriteString("Language", "Language", "English");
    // The temporary object reads the file anew, so it sees what is on disk and not what ini holds.
    EXPECT_EQ(TMemIniFile(path).ReadString("Language", "Language", ""), "English");
    ini.WriteInteger("Language", "Locale ID", 1033);
    EXPECT_EQ(TMemIniFile(path).ReadInteger("Language", "Locale ID", 0), 1033);
    ini.DeleteKey("Language", "Language");
    EXPECT_FALSE(TMemIniFile(path).ValueExists("Language", "Language"));
    ini.EraseSection("Language");
    // The file is empty but still there; a deleted one would have given the marker from Read().
    EXPECT_EQ(Read(path), QByteArray());

    TIniFile broken(PathOf("no/such/folder/x.ini"));
    // A write has no result to carry the failure, so it throws. Constructing the object on the bad
    // path does not.
    EXPECT_THROW(broken.WriteString("S", "k", "v"), std::runtime_error);
}

} // namespace

// Every key the check lets through comes back the same from the file; every key it refuses would not.
TEST_F(IniFileTest, AKeyThatReadsBackIsOneTheFileGivesBackTheSame) {
    // Half of a surrogate pair has no valid encoding in UTF-8, so it cannot come back from the
    // file unchanged.
    const QString lone(QChar(0xD800));
    // The valid pair in "x\U0001F600" must pass, while a lone half at either end, or two halves in
    // the wrong order, must not. The others try the comment sign, blanks and a tab at the ends,
    // and an opening bracket.
    const QString keys[] = {QStringLiteral("Extn201"),
                            QStringLiteral("Sales, North"),
                            QStringLiteral("a;b"),
                            QStringLiteral("x\U0001F600"),
                            QStringLiteral(";x"),
                            QStringLiteral(" x"),
                            QStringLiteral("x\t"),
                            QStringLiteral("[x"),
                            QStringLiteral("x") + lone,
                            lone + QStringLiteral("x"),
                            QString(QChar(0xDC00)) + QChar(0xD800)};
    const QString path = m_Dir.filePath(QStringLiteral("keys.ini"));
    for (const QString &key : keys) {
        // Each key starts without a file, so a key from the round before cannot add to the count.
        QFile::remove(path);
        {
            TMemIniFile ini(path);
            // A value that ends in "]" makes a line that begins with "[" a section.
            ini.WriteString(QStringLiteral("S"), key, QStringLiteral("v]"));
            ASSERT_TRUE(ini.UpdateFile());
        }
        const TMemIniFile ini(path);
        TStringList names;
        ini.ReadSection(QStringLiteral("S"), names);
        // The round trip through the file decides what is right, and IniKeyReadsBack has to agree
        // with it both ways. The count matters because a line may come back as a comment or a
        // section and leave no key.
        const bool same = names.Count() == 1 && names.Strings(0) == key;
        EXPECT_EQ(IniKeyReadsBack(key), same) << key.toStdString();
    }
}
