/*
 * Makes a throwaway certificate authority and the certificates it signs, with OpenSSL, and hands
 * them out as PEM text. The constructor creates the authority first, because the server, client
 * and code-signing certificates are signed with its key. MakeCertificate builds them all, the
 * authority's own included, and the callers differ in names and permitted usage. WriteLinkFolder
 * puts the authority's certificate, and on request the client's pair, into a folder.
 */
#include "tests/support/TestCertificates.h"

#include <QDir>
#include <QFile>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

struct KeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509 *c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Each call gives a new P-256 key, so no two certificates made here share one.
KeyPtr NewKey() {
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key)
        throw std::runtime_error("key generation failed");
    return key;
}

// Builds the extension from OpenSSL's textual form, such as "critical,CA:TRUE". The context names
// issuer and subject because some values are worked out from them: "hash" needs the subject's
// public key, and "keyid:always" needs the issuer's key identifier.
void AddExtension(X509 *cert, X509 *issuer, int nid, const std::string &value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext)
        throw std::runtime_error("bad certificate extension " + value);
    // X509_add_ext stores a copy, at the end for -1, so the local extension still has to be freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// issuer/issuerKey null: self-signed.
CertPtr MakeCertificate(EVP_PKEY *key, const std::string &commonName, X509 *issuer, EVP_PKEY *issuerKey,
                        bool isCa, const std::string &subjectAltName, const std::string &extendedUsage) {
    CertPtr cert(X509_new());
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the serial fits 16 bytes in DER; a first byte of FF becomes 7F, where
    // FF would need an extra zero byte in front.
    serial[0] &= 0x7F;
    BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Valid from an hour ago, so that a clock slightly behind still accepts it, until 172800
    // seconds (two days) from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(commonName.c_str()), -1, -1, 0);
    // When self-signed, the certificate is its own signer, so its subject name must be set before
    // it is copied as the issuer name, and its public key before the key identifier is hashed.
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    AddExtension(cert.get(), signer, NID_basic_constraints, isCa ? "critical,CA:TRUE" : "critical,CA:FALSE");
    AddExtension(cert.get(), signer, NID_key_usage,
                 isCa ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,keyAgreement");
    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    // Added only under an issuer. The issuer must carry a subject key identifier, which the line
    // above gives the authority too.
    if (issuer)
        AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (!subjectAltName.empty())
        AddExtension(cert.get(), signer, NID_subject_alt_name, subjectAltName);
    if (!extendedUsage.empty())
        AddExtension(cert.get(), signer, NID_ext_key_usage, extendedUsage);
    // Signing comes last because the signature covers the fields and extensions set above; a later
    // change would make it invalid.
    if (X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0)
        throw std::runtime_error("certificate signing failed");
    return cert;
}

std::string CertificatePem(X509 *cert) {
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char *data = nullptr;
    // data points into the BIO's own memory, so the text is copied, by length, before the BIO is
    // freed.
    const long n = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return text;
}

std::string KeyPem(EVP_PKEY *key) {
    BIO *bio = BIO_new(BIO_s_mem());
    // No cipher and no password callback: the key is written unencrypted, so it can be loaded
    // without a passphrase.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return text;
}

} // namespace

struct TestCertificates::Impl {
    KeyPtr CaKey;
    CertPtr CaCert;
};

// The order matters: the authority's key and certificate must exist before the server and client
// pairs, which are signed with them.
TestCertificates::TestCertificates(const std::string &caName) : m_Impl(std::make_unique<Impl>()) {
    m_Impl->CaKey = NewKey();
    m_Impl->CaCert = MakeCertificate(m_Impl->CaKey.get(), caName, nullptr, nullptr, true, {}, {});
    m_CaPem = CertificatePem(m_Impl->CaCert.get());
    m_Server = MakeServerCertificate({"localhost"}, {"127.0.0.1"});
    m_Client = MakeClientCertificate("Pultra test client");
}

// Defaulted here, where Impl is a complete type and can be deleted.
TestCertificates::~TestCertificates() = default;

TestKeyPair TestCertificates::MakeServerCertificate(const std::vector<std::string> &dnsNames,
                                                    const std::vector<std::string> &ipAddresses) const {
    std::string san;
    for (const std::string &n : dnsNames)
        san += (san.empty() ? "DNS:" : ",DNS:") + n;
    for (const std::string &ip : ipAddresses)
        san += (san.empty() ? "IP:" : ",IP:") + ip;
    KeyPtr key = NewKey();
    // The first DNS name wins, then the first address; "server" stands in when there is neither.
    const std::string cn = !dnsNames.empty()      ? dnsNames.front()
                           : !ipAddresses.empty() ? ipAddresses.front()
                                                  : "server";
    CertPtr cert =
        MakeCertificate(key.get(), cn, m_Impl->CaCert.get(), m_Impl->CaKey.get(), false, san, "serverAuth");
    return {CertificatePem(cert.get()), KeyPem(key.get())};
}

TestKeyPair TestCertificates::MakeClientCertificate(const std::string &commonName) const {
    KeyPtr key = NewKey();
    CertPtr cert = MakeCertificate(key.get(), commonName, m_Impl->CaCert.get(), m_Impl->CaKey.get(), false,
                                   {}, "clientAuth");
    return {CertificatePem(cert.get()), KeyPem(key.get())};
}

TestKeyPair TestCertificates::MakeCodeSigningCertificate(const std::string &commonName) const {
    KeyPtr key = NewKey();
    CertPtr cert = MakeCertificate(key.get(), commonName, m_Impl->CaCert.get(), m_Impl->CaKey.get(), false,
                                   {}, "codeSigning");
    return {CertificatePem(cert.get()), KeyPem(key.get())};
}

bool TestCertificates::WriteFile(const QString &path, const std::string &text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as a failure, not only an error.
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

bool TestCertificates::WriteLinkFolder(const QString &folder, bool withClientCertificate) const {
    if (!QDir().mkpath(folder))
        return false;
    // "/tmp/link" and "/tmp/link/" both lead to "/tmp/link/ca.crt".
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!WriteFile(base + QStringLiteral("ca.crt"), m_CaPem))
        return false;
    // Client files already in the folder are left alone.
    if (!withClientCertificate)
        return true;
    // The key is written only after the certificate succeeds; on failure, files already written
    // stay.
    return WriteFile(base + QStringLiteral("cert.crt"), m_Client.CertificatePem) &&
           WriteFile(base + QStringLiteral("key.key"), m_Client.KeyPem);
}
