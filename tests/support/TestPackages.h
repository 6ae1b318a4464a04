#pragma once
// Program files for the code-signature tests: a minimal Windows program file written here, signed
// at test time with osslsigncode.
#include "tests/support/TestCertificates.h"

#include <QByteArray>
#include <QString>

// A PE32 file of two 512-byte blocks (headers and one code section), not signed.
QByteArray MinimalProgramFile();

// Signs input into output with the signer's certificate (followed by extraCertificatesPem, which may
// be empty) and key; digest is osslsigncode's -h value ("sha256", "sha1", ...). False with error set
// when osslsigncode fails.
bool SignProgramFile(const QString &input, const QString &output, const TestKeyPair &signer,
                     const std::string &extraCertificatesPem, const char *digest, QString &error);
