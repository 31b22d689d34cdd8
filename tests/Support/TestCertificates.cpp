/*
 * Builds X.509 certificates with OpenSSL entirely in memory. The constructor makes a self-signed
 * CA and keeps its key and certificate, and Issue uses both to sign server certificates. Either
 * way a certificate goes through NewKey, NewCertificate, the issuer name, AddExtension and then
 * the signature, which must come last because it covers everything before it. Results leave as PEM
 * text, so callers hold no OpenSSL objects, and a failed Check throws std::runtime_error.
 */
#include "Support/TestCertificates.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <stdexcept>

namespace TestSupport {
namespace {
void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key != nullptr, "EC key generation");
    return key;
}

std::string KeyPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    Check(PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The memory belongs to the BIO, so the text is copied out before BIO_free.
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

std::string CertPem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    Check(PEM_write_bio_X509(bio, cert) == 1, "certificate PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

// Computed values such as "hash" are worked out from the certificate in the context, so its public
// key must already be set. X509_add_ext adds a copy, which is why the extension is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(extension != nullptr, "extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

X509* NewCertificate(const std::string& commonName, EVP_PKEY* subjectKey, long serial) {
    X509* cert = X509_new();
    // The version field counts from zero: 2 means X.509 v3, which extensions need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Starts an hour before now and ends seven days after, so the certificate is valid at once.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_set_pubkey(cert, subjectKey);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    return cert;
}

bool IsAddress(const std::string& name) {
    // Sixteen bytes hold an IPv6 address, the larger of the two forms tried.
    unsigned char buffer[16];
    return inet_pton(AF_INET, name.c_str(), buffer) == 1 || inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}
}  // namespace

TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName) {
    static long serial = 1000;
    EVP_PKEY* key = NewKey();
    X509* cert = NewCertificate(commonName, key, ++serial);
    // Issuer and subject are the same name, as a self-signed certificate needs.
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert, cert, NID_subject_key_identifier, "hash");
    Check(X509_sign(cert, key, EVP_sha256()) > 0, "CA signature");
    _key = key;
    _cert = cert;
    _ca = {CertPem(cert), KeyPem(key)};
}

TestCertificateAuthority::~TestCertificateAuthority() {
    X509_free(static_cast<X509*>(_cert));
    EVP_PKEY_free(static_cast<EVP_PKEY*>(_key));
}

PemPair TestCertificateAuthority::IssueServerCertificate(const std::vector<std::string>& names) const {
    return Issue(names.empty() ? "server" : names.front(), names);
}

PemPair TestCertificateAuthority::IssueCommonNameOnlyCertificate(const std::string& commonName) const {
    return Issue(commonName, {});
}

PemPair TestCertificateAuthority::Issue(const std::string& commonName, const std::vector<std::string>& names) const {
    static long serial = 5000;
    X509* caCert = static_cast<X509*>(_cert);
    EVP_PKEY* key = NewKey();
    X509* cert = NewCertificate(commonName, key, ++serial);
    X509_set_issuer_name(cert, X509_get_subject_name(caCert));
    std::string alternatives;
    for (const std::string& name : names) {
        if (!alternatives.empty()) alternatives += ",";
        alternatives += (IsAddress(name) ? "IP:" : "DNS:") + name;
    }
    AddExtension(cert, caCert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, caCert, NID_ext_key_usage, "serverAuth");
    // With no names the extension is left out altogether, which is what
    // IssueCommonNameOnlyCertificate relies on.
    if (!alternatives.empty()) AddExtension(cert, caCert, NID_subject_alt_name, alternatives);
    Check(X509_sign(cert, static_cast<EVP_PKEY*>(_key), EVP_sha256()) > 0, "server signature");
    PemPair pair{CertPem(cert), KeyPem(key)};
    X509_free(cert);
    EVP_PKEY_free(key);
    return pair;
}

void TestCertificateAuthority::WriteCertificate(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << _ca.certificate;
    Check(static_cast<bool>(out), "writing the CA file");
}

}  // namespace TestSupport
