// The project's TLS set-up (Server/TlsContext.h), shaken hands in memory: a server context from a
// certificate made here, a client context trusting the CA that signed it, and the host the client
// asked for. Which certificates pass and which are refused is the point.
#include "Server/TlsContext.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Support/TestCertificates.h"

using TestSupport::PemPair;
using TestSupport::TestCertificateAuthority;

namespace {

// Runs the handshake over a BIO pair; true when both sides finished it.
bool HandshakeInMemory(boost::asio::ssl::context& p_server, boost::asio::ssl::context& p_client, const std::string& p_host) {
    // Each session gets one end of a linked BIO pair, so what one writes the other reads, without
    // sockets or threads.
    SSL* server = SSL_new(p_server.native_handle());
    SSL* client = SSL_new(p_client.native_handle());
    BIO* serverEnd = nullptr;
    BIO* clientEnd = nullptr;
    BIO_new_bio_pair(&serverEnd, 0, &clientEnd, 0);
    // SSL_set_bio takes ownership of the BIO, so SSL_free below releases it as well.
    SSL_set_bio(server, serverEnd, serverEnd);
    SSL_set_bio(client, clientEnd, clientEnd);
    SSL_set_accept_state(server);
    SSL_set_connect_state(client);
    // An empty string means success. This comes before the first handshake step, because the
    // expected host must be known when the certificate is checked.
    EXPECT_EQ(DecantTls::SetUpClientSession(client, p_host), "");
    bool clientDone = false, serverDone = false, failed = false;
    // The sides take turns until both finish or one fails; the round limit ends the test even if
    // neither makes progress.
    for (int round = 0; round < 50 && !(clientDone && serverDone) && !failed; ++round) {
        for (auto [session, done] : {std::pair{client, &clientDone}, std::pair{server, &serverDone}}) {
            if (*done) continue;
            const int result = SSL_do_handshake(session);
            if (result == 1) {
                *done = true;
            } else {
                // Wanting to read or write only means that the other side has to move first. Any
                // other error, such as a refused certificate, fails the handshake.
                const int error = SSL_get_error(session, result);
                failed = failed || (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE);
            }
        }
    }
    SSL_free(client);
    SSL_free(server);
    return clientDone && serverDone && !failed;
}

// Every test gets its own fixture and so a new authority. The CA file name depends only on the
// process id, so tests of one process reuse the path one after another.
struct TlsContextTest : ::testing::Test {
    TestCertificateAuthority ca;
    std::filesystem::path caFile =
        std::filesystem::temp_directory_path() / ("decant-tls-ca-" + std::to_string(::getpid()) + ".pem");
    void SetUp() override { ca.WriteCertificate(caFile); }
    void TearDown() override { std::filesystem::remove(caFile); }
    // Builds both contexts afresh for each call; the client trusts only the fixture's CA, whoever
    // issued p_certificate.
    bool Handshake(const PemPair& p_certificate, const std::string& p_host) {
        auto server = DecantTls::ServerContextFromPem(p_certificate.certificate, p_certificate.privateKey);
        auto client = DecantTls::ClientContext(caFile.string());
        return HandshakeInMemory(server, client, p_host);
    }
};

}  // namespace

TEST_F(TlsContextTest, TheHostMustBeNamedInSubjectAltName) {
    struct Case {
        const char* what;
        PemPair certificate;
        std::string host;
        bool accepted;
    };
    // All certificates come from the trusted CA, so a refusal can only be due to the name. The
    // first two rows use the same names and differ in the host asked for, once as a DNS name and
    // once as an address.
    const std::vector<Case> cases = {
        {"a DNS name", ca.IssueServerCertificate({"localhost", "127.0.0.1"}), "localhost", true},
        {"an address", ca.IssueServerCertificate({"localhost", "127.0.0.1"}), "127.0.0.1", true},
        {"only the common name", ca.IssueCommonNameOnlyCertificate("localhost"), "localhost", false},
        {"another name", ca.IssueServerCertificate({"elsewhere.test"}), "localhost", false},
        {"a name where an address is asked for", ca.IssueServerCertificate({"localhost"}), "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Handshake(c.certificate, c.host), c.accepted) << c.what;
    }
}

TEST_F(TlsContextTest, ACertificateFromAnotherIssuerIsRefused) {
    // The certificate names the right host, which leaves the issuer as the only reason for
    // refusal.
    const TestCertificateAuthority stranger("Someone Else");
    EXPECT_FALSE(Handshake(stranger.IssueServerCertificate({"localhost"}), "localhost"));
}

TEST_F(TlsContextTest, MissingFilesAndAKeyOfAnotherCertificateAreErrors) {
    // Both pairs have the same issuer and host, so the mismatch between certificate and key is
    // what must throw.
    const PemPair one = ca.IssueServerCertificate({"localhost"});
    const PemPair other = ca.IssueServerCertificate({"localhost"});
    EXPECT_THROW(DecantTls::ServerContextFromPem(one.certificate, other.privateKey), std::runtime_error);
    EXPECT_THROW(DecantTls::ServerContextFromFiles("/nonexistent/server.crt", "/nonexistent/server.key"), std::runtime_error);
    EXPECT_THROW(DecantTls::ClientContext("/nonexistent/ca.crt"), std::runtime_error);
}
