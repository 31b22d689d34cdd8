// Certificates made at test time (EC P-256, in memory): a throwaway CA and server certificates it
// signs, so that TLS tests depend on no file of the machine and can build untrusted and mismatched
// peers at will.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

struct PemPair {
    std::string certificate;
    std::string privateKey;
};

class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const std::string& commonName = "Decant Test CA");
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const std::string& CertificatePem() const { return _ca.certificate; }
    // A server certificate for these names: DNS names, or IP addresses ("127.0.0.1", "::1").
    PemPair IssueServerCertificate(const std::vector<std::string>& names) const;
    // A server certificate that names its host only as the subject's common name, with no
    // subjectAltName at all (as old self-made certificates do).
    PemPair IssueCommonNameOnlyCertificate(const std::string& commonName) const;
    // Writes the CA certificate to a PEM file (for a client's trusted CA file).
    void WriteCertificate(const std::filesystem::path& file) const;

private:
    PemPair Issue(const std::string& commonName, const std::vector<std::string>& names) const;

    PemPair _ca;
    void* _key = nullptr;   // EVP_PKEY*
    void* _cert = nullptr;  // X509*
};

}  // namespace TestSupport
