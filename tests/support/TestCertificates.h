#pragma once
// Certificates made at run time for TLS tests and the demo phone system: a CA of its own, a server
// certificate signed by it (for 127.0.0.1 and "localhost" unless told otherwise) and a client
// certificate. Everything is PEM text; the keys are EC P-256.
#include <QString>

#include <memory>
#include <string>
#include <vector>

struct TestKeyPair {
    std::string CertificatePem;
    std::string KeyPem;
};

class TestCertificates {
public:
    explicit TestCertificates(const std::string &caName = "Pultra test CA");
    ~TestCertificates();
    TestCertificates(const TestCertificates &) = delete;
    TestCertificates &operator=(const TestCertificates &) = delete;

    const std::string &CaPem() const { return m_CaPem; }
    // Made at construction: server for IP 127.0.0.1 and DNS localhost, client "Pultra test client".
    const TestKeyPair &Server() const { return m_Server; }
    const TestKeyPair &Client() const { return m_Client; }

    // Further certificates signed by this CA.
    TestKeyPair MakeServerCertificate(const std::vector<std::string> &dnsNames,
                                      const std::vector<std::string> &ipAddresses) const;
    TestKeyPair MakeClientCertificate(const std::string &commonName) const;
    // For signing program files (extended key usage code signing).
    TestKeyPair MakeCodeSigningCertificate(const std::string &commonName) const;

    // The link's certificate folder: ca.crt, and with the client pair cert.crt and key.key. The folder
    // is created when missing. False on any failure.
    bool WriteLinkFolder(const QString &folder, bool withClientCertificate) const;
    static bool WriteFile(const QString &path, const std::string &text);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    std::string m_CaPem;
    TestKeyPair m_Server;
    TestKeyPair m_Client;
};
