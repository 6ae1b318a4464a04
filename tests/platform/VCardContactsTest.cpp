// The contacts store: vCard 2.1, 3.0 and 4.0 cards in a folder or one file, which numbers go where,
// and the bounds on what is read.
#include "platform/VCardContacts.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TVCardContact> Parse(const QByteArray &bytes, const TVCardLimits &limits = {}) {
    std::vector<TVCardContact> contacts;
    int cards = 0;
    EXPECT_TRUE(TVCardContacts::ParseCards(bytes, contacts, limits, cards));
    return contacts;
}

TEST(VCardContacts, ReadsTheThreeVersions) {
    // 2.1: bare types, quoted-printable with a soft break, a character set.
    const QByteArray v21 = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:M=C3=BCller;J=C3=B6rg\r\n"
                           "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=B6rg M=\r\n=C3=BCller\r\n"
                           "TEL;WORK;VOICE:+49 30 1234\r\nTEL;CELL:0170 555\r\nTEL;FAX:030 999\r\n"
                           "EMAIL;INTERNET:joerg@example.test\r\nEND:VCARD\r\n";
    // 3.0: folding, grouped properties, escapes, a Latin-1 card.
    const QByteArray v30 =
        "BEGIN:VCARD\nVERSION:3.0\nFN:Smith\\, Ann\nitem1.TEL;TYPE=HOME,VOICE:0161 4\n 96 0000\n"
        "TEL;TYPE=work;TYPE=fax:0161 1\nEMAIL;TYPE=INTERNET,PREF:ann@example.test\n"
        "EMAIL:second@example.test\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:3.0\nFN;CHARSET=ISO-8859-1:Ren\xe9\nTEL:555\nEND:VCARD\n";
    // 4.0: tel URIs with parameters in quotes.
    const QByteArray v40 =
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bo Ek\r\n"
        "TEL;VALUE=uri;TYPE=\"voice,work\":tel:+46-8-123;ext=9\r\n"
        "TEL;TYPE=\"cell,voice\":tel:+46-70-1\r\nTEL;TYPE=pager:tel:1\r\nTEL;TYPE=home,fax:tel:2\r\n"
        "END:VCARD\r\n";
    const std::vector<TVCardContact> a = Parse(v21);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].FullName, Q("Jörg Müller"));
    EXPECT_EQ(a[0].BusinessTelephoneNumber, Q("+49 30 1234"));
    EXPECT_EQ(a[0].MobileTelephoneNumber, Q("0170 555"));
    EXPECT_EQ(a[0].OtherFaxNumber, Q("030 999"));
    EXPECT_EQ(a[0].Email1Address, Q("joerg@example.test"));

    const std::vector<TVCardContact> b = Parse(v30);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].FullName, Q("Smith, Ann"));
    EXPECT_EQ(b[0].HomeTelephoneNumber, Q("0161 496 0000"));
    EXPECT_EQ(b[0].BusinessFaxNumber, Q("0161 1"));
    EXPECT_EQ(b[0].BusinessTelephoneNumber, QString());
    EXPECT_EQ(b[0].Email1Address, Q("ann@example.test"));
    EXPECT_EQ(b[1].FullName, Q("René"));
    EXPECT_EQ(b[1].OtherTelephoneNumber, Q("555"));

    const std::vector<TVCardContact> c = Parse(v40);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].BusinessTelephoneNumber, Q("+46-8-123"));
    EXPECT_EQ(c[0].MobileTelephoneNumber, Q("+46-70-1"));
    EXPECT_EQ(c[0].OtherTelephoneNumber, QString());
    EXPECT_EQ(c[0].HomeFaxNumber, Q("2"));
}

TEST(VCardContacts, FallsBackToTheNameAndSkipsGroupsAndUnfinishedCards) {
    const std::vector<TVCardContact> contacts =
        Parse("BEGIN:VCARD\nVERSION:4.0\nN:Dahl;Carl;;;\nTEL:1\nEND:VCARD\n"
              "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nFN:Sales\nEND:VCARD\n"
              "BEGIN:VCARD\nVERSION:4.0\nTEL;TYPE=work:2\nEND:VCARD\n"
              "BEGIN:VCARD\nFN:Cut off\nTEL:3\n");
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0].FullName, Q("Carl Dahl"));
    EXPECT_EQ(contacts[1].FullName, QString());
    EXPECT_EQ(contacts[1].BusinessTelephoneNumber, Q("2"));
}

TEST(VCardContacts, AFolderIsItsVcfFilesAndTheConfiguredPathWins) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(Q("Contacts"));
    ASSERT_TRUE(QDir().mkpath(folder + Q("/sub")));
    WriteFileBytes(folder + Q("/a.vcf"), "BEGIN:VCARD\nFN:A\nEND:VCARD\n");
    WriteFileBytes(folder + Q("/b.VCF"), "BEGIN:VCARD\nFN:B\nEND:VCARD\n");
    WriteFileBytes(folder + Q("/c.txt"), "BEGIN:VCARD\nFN:C\nEND:VCARD\n");
    WriteFileBytes(folder + Q("/sub/d.vcf"), "BEGIN:VCARD\nFN:D\nEND:VCARD\n");
    std::vector<TVCardContact> contacts;
    ASSERT_TRUE(TVCardContacts(folder).Read(contacts));
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0].FullName, Q("A"));
    EXPECT_EQ(contacts[1].FullName, Q("B"));

    contacts.clear();
    EXPECT_TRUE(TVCardContacts(folder + Q("/c.txt")).Read(contacts));
    EXPECT_EQ(contacts.size(), 1u);
    EXPECT_FALSE(TVCardContacts(dir.filePath(Q("none"))).Read(contacts));
    EXPECT_FALSE(TVCardContacts(dir.filePath(Q("none"))).Exists());

    const QString services = dir.filePath(Q("Services.ini"));
    EXPECT_EQ(TVCardContacts::ConfiguredPath(services, Q("default")), Q("default"));
    WriteFileBytes(services, "[Contacts]\nPath=/some/where\n");
    EXPECT_EQ(TVCardContacts::ConfiguredPath(services, Q("default")), Q("/some/where"));
}

TEST(VCardContacts, InputIsBounded) {
    QTemporaryDir dir;
    TVCardLimits limits;
    limits.MaxFileBytes = 200;
    limits.MaxLineChars = 40;
    limits.MaxFiles = 2;
    limits.MaxCards = 3;
    limits.MaxTextChars = 5;
    const QByteArray card = "BEGIN:VCARD\nFN:Abcdefgh\nEND:VCARD\n";

    // Texts are cut; an unfolded line over the limit is skipped, its card kept.
    const std::vector<TVCardContact> cut =
        Parse("BEGIN:VCARD\nFN:Abcdefgh\nTEL:1\n " + QByteArray(40, '2') + "\nEND:VCARD\n", limits);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].FullName, Q("Abcde"));
    EXPECT_EQ(cut[0].OtherTelephoneNumber, QString());

    // The card limit ends the walk, keeping what was read.
    std::vector<TVCardContact> contacts;
    int cards = 0;
    EXPECT_FALSE(TVCardContacts::ParseCards(card + card + card + card, contacts, limits, cards));
    EXPECT_EQ(contacts.size(), 3u);

    // A file over the size limit ends the walk; so does the file limit.
    const QString big = dir.filePath(Q("big"));
    ASSERT_TRUE(QDir().mkpath(big));
    WriteFileBytes(big + Q("/a.vcf"), card);
    WriteFileBytes(big + Q("/b.vcf"), card + QByteArray(200, '\n'));
    contacts.clear();
    EXPECT_FALSE(TVCardContacts(big, limits).Read(contacts));
    EXPECT_EQ(contacts.size(), 1u);
    const QString many = dir.filePath(Q("many"));
    ASSERT_TRUE(QDir().mkpath(many));
    for (const char *name : {"a.vcf", "b.vcf", "c.vcf"})
        WriteFileBytes(many + Q("/") + Q(name), card);
    contacts.clear();
    EXPECT_FALSE(TVCardContacts(many, limits).Read(contacts));
    EXPECT_EQ(contacts.size(), 2u);
}

} // namespace

// A run of soft breaks after a header without a colon: the joiner looks at each byte a bounded number
// of times, so doubling the run doubles the work instead of quadrupling it.
TEST(VCardContacts, UnfoldingIsLinearInTheInput) {
    const auto work = [](int lines) {
        QByteArray bytes = "BEGIN:VCARD\nNOTE;ENCODING=QUOTED-PRINTABLE=\n";
        for (int i = 0; i < lines; ++i)
            bytes += "a=\n";
        bytes += "b\nEND:VCARD\n";
        qint64 scanned = 0;
        const QList<QByteArray> unfolded = TVCardContacts::UnfoldedLines(bytes, 1024 * 1024, &scanned);
        EXPECT_EQ(unfolded.size(), 4);
        EXPECT_EQ(unfolded.value(1).size(), QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE").size() + lines + 1);
        EXPECT_LE(scanned, 40 * bytes.size()) << lines << " lines";
        return scanned;
    };
    const qint64 small = work(2000);
    const qint64 large = work(4000);
    EXPECT_LE(large, 3 * small);
}

// The head may be split by a fold ("QUOTED-PRINTA" then " BLE="), and a colon in a later physical
// line ends it; both as the joined line reads.
TEST(VCardContacts, TheQuotedPrintableHeadIsTheJoinedLines) {
    const QList<QByteArray> split =
        TVCardContacts::UnfoldedLines("NOTE;ENCODING=QUOTED-PRINTA\n BLE=\nx:a=\nb\nc\n", 1000, nullptr);
    ASSERT_GE(split.size(), 2);
    EXPECT_EQ(split[0], QByteArray("NOTE;ENCODING=QUOTED-PRINTABLEx:ab"));
    EXPECT_EQ(split[1], QByteArray("c"));
    const QList<QByteArray> plain =
        TVCardContacts::UnfoldedLines("NOTE:QUOTED-PRINTABLE=\nb\n", 1000, nullptr);
    ASSERT_GE(plain.size(), 2);
    EXPECT_EQ(plain[0], QByteArray("NOTE:QUOTED-PRINTABLE="));
    EXPECT_EQ(plain[1], QByteArray("b"));
}
