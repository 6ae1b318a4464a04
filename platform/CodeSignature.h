#pragma once
// The Authenticode check of a Windows program file, on OpenSSL: the PE file's certificate table holds
// one PKCS#7 signature over the file's digest; the digest must match the file and the signer must chain
// to the trust store (the system's, plus "codesign-ca.crt" in "Certs" of the site folder, or else of the
// program folder, when present) with code-signing usage, at the current time.
#include <QString>

enum class TCodeSignatureResult {
    Verified,
    Unsigned, // a well-formed program file without a certificate table
    Bad,      // anything else: not a program file, a broken or untrusted signature, a changed file
};

struct TCodeSignatureCheck {
    TCodeSignatureResult Result = TCodeSignatureResult::Bad;
    QString Reason; // for the trace
};

class TCodeSignature {
public:
    // Checks the bytes of a file as read once.
    static TCodeSignatureCheck Check(const QByteArray &file);
    // Reads the file whole (at most 1 GiB) and checks it.
    static TCodeSignatureCheck CheckFile(const QString &path);
    // The extra trusted certificate file: "Certs/codesign-ca.crt" of the site folder or the program folder.
    static QString ExtraTrustFile();
};
