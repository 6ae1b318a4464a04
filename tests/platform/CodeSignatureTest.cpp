/*
 * Signs a minimal executable with throwaway certificates and checks how the signature checker
 * classifies the result: verified, unsigned or bad. The fixture points the program folder at a
 * temporary directory and stores the test CA there as extra trust, so a signer issued by that CA
 * is accepted. Each test then signs a fresh copy through the fixture, alters bytes, signer, digest
 * or trust, and compares the outcome.
 */
#include "platform/CodeSignature.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestPackages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CodeSignatureTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so a broken setup is not reported
    // as a signature result.
    void SetUp() override {
        ASSERT_TRUE(m_Dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_Dir.filePath(QStringLiteral("Program/Certs"))));
        // Has to come before ExtraTrustFile is used below, because that path depends on the
        // program folder.
        m_Program.Set(m_Dir.filePath(QStringLiteral("Program")).toUtf8());
        ASSERT_TRUE(TestCertificates::WriteFile(TCodeSignature::ExtraTrustFile(), m_Certs.CaPem()));
        ASSERT_TRUE(Write(QStringLiteral("plain.exe"), MinimalProgramFile()));
    }
    bool Write(const QString &name, const QByteArray &bytes) {
        // Truncate drops older content, and comparing the written count with the size turns a
        // short write into false.
        QFile f(m_Dir.filePath(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // Signs plain.exe into a new file and returns its bytes, or an empty array if the output
    // cannot be opened. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    QByteArray Signed(const TestKeyPair &signer, const char *digest = "sha256") {
        QString error;
        // The counter gives each signature its own file: signed-1.exe, then signed-2.exe.
        const QString out = m_Dir.filePath(QStringLiteral("signed-%1.exe").arg(++m_Count));
        EXPECT_TRUE(
            SignProgramFile(m_Dir.filePath(QStringLiteral("plain.exe")), out, signer, {}, digest, error))
            << error.toStdString();
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static TCodeSignatureResult ResultOf(const QByteArray &bytes) {
        return TCodeSignature::Check(bytes).Result;
    }

    QTemporaryDir m_Dir;
    EnvGuard m_Program{"PULTRA_PROGRAM_DIR"};
    TestCertificates m_Certs;
    int m_Count = 0;
};

TEST_F(CodeSignatureTest, TrustedSignerVerifiesAndTheChecksumFieldIsOutsideTheDigest) {
    const QByteArray good = Signed(m_Certs.MakeCodeSigningCertificate("Hollex builds"));
    const TCodeSignatureCheck check = TCodeSignature::Check(good);
    EXPECT_EQ(check.Result, TCodeSignatureResult::Verified) << check.Reason.toStdString();
    QByteArray checksum = good;
    // XOR with a non-zero value is certain to change the byte, so an unchanged verdict shows that
    // the field is skipped.
    checksum[0x98] = char(checksum[0x98] ^ 0x5A);
    EXPECT_EQ(ResultOf(checksum), TCodeSignatureResult::Verified);
    const QString path = m_Dir.filePath(QStringLiteral("good.exe"));
    ASSERT_TRUE(Write(QStringLiteral("good.exe"), good));
    EXPECT_EQ(TCodeSignature::CheckFile(path).Result, TCodeSignatureResult::Verified);
    // A file that cannot be read counts as Bad, not as Unsigned.
    EXPECT_EQ(TCodeSignature::CheckFile(path + QStringLiteral(".missing")).Result, TCodeSignatureResult::Bad);
}

TEST_F(CodeSignatureTest, UnsignedChangedAndExtendedFilesAreNotVerified) {
    EXPECT_EQ(ResultOf(MinimalProgramFile()), TCodeSignatureResult::Unsigned);
    const QByteArray good = Signed(m_Certs.MakeCodeSigningCertificate("Hollex builds"));
    QByteArray code = good;
    code[0x300] = char(code[0x300] ^ 1);
    QByteArray header = good;
    header[0x50] = char(header[0x50] ^ 1); // the time stamp
    QByteArray signature = good;
    signature[signature.size() - 40] = char(signature[signature.size() - 40] ^ 1);
    // Appended data must be noticed even when it is only zeros, which could pass for alignment
    // padding; hence both 7 and 8 zero bytes.
    const QByteArray cases[] = {code,
                                header,
                                signature,
                                good + QByteArray("tail"),
                                good + QByteArray(7, '\0'),
                                good + QByteArray(8, '\0'),
                                good + QByteArray(200, 'x')};
    for (const QByteArray &bytes : cases)
        EXPECT_EQ(ResultOf(bytes), TCodeSignatureResult::Bad);
}

TEST_F(CodeSignatureTest, UntrustedWeakOrWrongSignersAreBad) {
    TestCertificates other("Another CA");
    EXPECT_EQ(ResultOf(Signed(other.MakeCodeSigningCertificate("Someone else"))), TCodeSignatureResult::Bad);
    EXPECT_EQ(ResultOf(Signed(m_Certs.MakeCodeSigningCertificate("Hollex builds"), "sha1")),
              TCodeSignatureResult::Bad);
    // A certificate for other uses does not sign code.
    EXPECT_EQ(ResultOf(Signed(m_Certs.MakeClientCertificate("Not a signer"))), TCodeSignatureResult::Bad);
    // Without the program folder's CA file only the system's store is trusted.
    const QByteArray good = Signed(m_Certs.MakeCodeSigningCertificate("Hollex builds"));
    // Kept last because it takes the trust away for the rest of the test. The ASSERT ensures that
    // the Bad result comes from the missing CA.
    ASSERT_TRUE(QFile::remove(TCodeSignature::ExtraTrustFile()));
    EXPECT_EQ(ResultOf(good), TCodeSignatureResult::Bad);
}

TEST_F(CodeSignatureTest, TruncatedAndGarbageFilesAreBadWithoutACrash) {
    const QByteArray good = Signed(m_Certs.MakeCodeSigningCertificate("Hollex builds"));
    for (const qsizetype length :
         {qsizetype(0), qsizetype(2), qsizetype(0x3F), qsizetype(0x44), qsizetype(0x100), qsizetype(0x400),
          good.size() / 2 + 300, good.size() - 9, good.size() - 1}) {
        SCOPED_TRACE(length);
        // Only Verified is ruled out, since a cut file may count as Bad or as Unsigned depending
        // on where it ends.
        EXPECT_NE(ResultOf(good.left(length)), TCodeSignatureResult::Verified);
    }
    QByteArray garbage(5000, '\0');
    // A fixed pattern keeps the test repeatable. It starts with 7, 138, 13, so the first check
    // meets no MZ mark; the two assignments below add it and let the parser go further.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) & 0xFF);
    EXPECT_EQ(ResultOf(garbage), TCodeSignatureResult::Bad);
    garbage[0] = 'M';
    garbage[1] = 'Z';
    EXPECT_EQ(ResultOf(garbage), TCodeSignatureResult::Bad);
    // Headers pointing far outside the file.
    QByteArray far = good;
    // Bytes 0x3C to 0x3F hold the little-endian offset of the PE header. Setting the lowest and
    // highest pushes it past 0x7F000000 while it stays positive as a signed 32-bit number.
    far[0x3C] = char(0xFF);
    far[0x3F] = char(0x7F);
    EXPECT_EQ(ResultOf(far), TCodeSignatureResult::Bad);
    QByteArray table = good;
    // This is the top byte of the certificate table's size in the fifth data directory entry, so
    // the table claims more than 0x7F000000 bytes.
    table[0xB8 + 32 + 7] = char(0x7F);
    EXPECT_EQ(ResultOf(table), TCodeSignatureResult::Bad);
}

} // namespace
