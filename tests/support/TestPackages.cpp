/*
 * Builds a tiny PE32 image in memory and signs program files by running osslsigncode as a child
 * process. The image starts as zeros, and only the fields that matter are written, each header's
 * offset worked out from the one before. For signing, the PEM texts go into a temporary folder
 * that is deleted when the call returns, so the tool must have ended by then.
 */
#include "tests/support/TestPackages.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

// Low byte first, as PE fields are stored: 0x14C becomes 4C 01. The buffer must already reach past
// the field.
void Put16(QByteArray &b, int at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void Put32(QByteArray &b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

QByteArray MinimalProgramFile() {
    QByteArray b(0x400, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    // The length is given because the signature ends in two zero bytes, which a plain C string
    // would lose.
    b.replace(0x40, 4, QByteArray("PE\0\0", 4));
    const int coff = 0x44;
    Put16(b, coff, 0x14C); // i386
    Put16(b, coff + 2, 1); // one section
    Put16(b, coff + 16, 0xE0);
    Put16(b, coff + 18, 0x0102); // executable, 32-bit
    const int opt = coff + 20;
    Put16(b, opt, 0x10B);
    Put32(b, opt + 4, 0x200);     // size of code
    Put32(b, opt + 16, 0x1000);   // entry point
    Put32(b, opt + 20, 0x1000);   // base of code
    Put32(b, opt + 24, 0x1000);   // base of data
    Put32(b, opt + 28, 0x400000); // image base
    Put32(b, opt + 32, 0x1000);   // section alignment
    Put32(b, opt + 36, 0x200);    // file alignment
    Put16(b, opt + 40, 4);        // operating system 4.0
    Put16(b, opt + 48, 4);        // subsystem 4.0
    Put32(b, opt + 56, 0x2000);   // size of image
    Put32(b, opt + 60, 0x200);    // size of headers
    Put16(b, opt + 68, 2);        // Windows GUI
    Put32(b, opt + 72, 0x100000);
    Put32(b, opt + 76, 0x1000);
    Put32(b, opt + 80, 0x100000);
    Put32(b, opt + 84, 0x1000);
    Put32(b, opt + 92, 16); // data directories
    // 0x44 + 20 + 0xE0 = 0x138; the 40-byte section header ends at 0x160, within the 0x200 bytes
    // of headers.
    const int section = opt + 0xE0;
    b.replace(section, 5, QByteArray(".text"));
    Put32(b, section + 8, 0x200);
    Put32(b, section + 12, 0x1000);
    Put32(b, section + 16, 0x200);
    Put32(b, section + 20, 0x200);
    Put32(b, section + 36, 0x60000020); // code, execute, read
    // The section maps file offset 0x200 to 0x1000, the entry point, so the program returns at
    // once.
    b[0x200] = char(0xC3);              // ret
    for (int i = 0x201; i < 0x400; ++i)
        b[i] = char(i * 7);
    return b;
}

bool SignProgramFile(const QString &input, const QString &output, const TestKeyPair &signer,
                     const std::string &extraCertificatesPem, const char *digest, QString &error) {
    QTemporaryDir dir;
    const QString certs = dir.filePath(QStringLiteral("certs.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    if (!dir.isValid() || !TestCertificates::WriteFile(certs, signer.CertificatePem + extraCertificatesPem) ||
        !TestCertificates::WriteFile(key, signer.KeyPem)) {
        error = QStringLiteral("cannot write the signer's files");
        return false;
    }
    QProcess sign;
    sign.start(QStringLiteral(OSSLSIGNCODE_PROGRAM),
               {QStringLiteral("sign"), QStringLiteral("-certs"), certs, QStringLiteral("-key"), key,
                QStringLiteral("-h"), QString::fromLatin1(digest), QStringLiteral("-in"), input,
                QStringLiteral("-out"), output});
    // False as well when the tool could not be started; then it has printed nothing and the
    // process's own error text is used.
    if (!sign.waitForFinished(60000) || sign.exitStatus() != QProcess::NormalExit || sign.exitCode() != 0) {
        error = QString::fromLocal8Bit(sign.readAllStandardError() + sign.readAllStandardOutput());
        if (error.isEmpty())
            error = sign.errorString();
        return false;
    }
    return true;
}
