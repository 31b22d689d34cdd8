/*
 * Builds TLS contexts for both ends of a connection and prepares a client session for the host it
 * calls. The context builders share NewContext for the protocol limits and throw
 * std::runtime_error when a certificate, key or CA file cannot be used; SetUpClientSession returns
 * an error text instead, empty on success. A client needs both steps: its context checks the chain
 * against the CA file, and the session, set up before the handshake, ties the certificate to the
 * host.
 */
#include "Server/TlsContext.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <stdexcept>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/address.hpp>

namespace DecantTls {
namespace {
namespace asio = boost::asio;
namespace ssl = asio::ssl;

ssl::context NewContext(ssl::context::method p_method) {
    ssl::context tls(p_method);
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                    ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    // Sets TLS 1.2 as the floor directly, whatever minimum the system's OpenSSL configuration
    // names.
    SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
    return tls;
}

}  // namespace

ssl::context ServerContextFromFiles(const std::string& p_certificateFile, const std::string& p_keyFile) {
    ssl::context tls = NewContext(ssl::context::tls_server);
    boost::system::error_code error;
    // The server's own certificate must come first in the file, followed by any intermediates.
    tls.use_certificate_chain_file(p_certificateFile, error);
    if (error) throw std::runtime_error("cannot load the certificate " + p_certificateFile + ": " + error.message());
    tls.use_private_key_file(p_keyFile, ssl::context::pem, error);
    if (error) throw std::runtime_error("cannot load the key " + p_keyFile + ": " + error.message());
    // Needs both parts loaded: it compares the private key with the public key in the certificate.
    if (SSL_CTX_check_private_key(tls.native_handle()) != 1) {
        throw std::runtime_error("the key " + p_keyFile + " does not belong to " + p_certificateFile);
    }
    return tls;
}

ssl::context ServerContextFromPem(std::string_view p_certificate, std::string_view p_key) {
    ssl::context tls = NewContext(ssl::context::tls_server);
    boost::system::error_code error;
    tls.use_certificate_chain(asio::buffer(p_certificate.data(), p_certificate.size()), error);
    if (error) throw std::runtime_error("cannot load the certificate: " + error.message());
    tls.use_private_key(asio::buffer(p_key.data(), p_key.size()), ssl::context::pem, error);
    if (error) throw std::runtime_error("cannot load the key: " + error.message());
    if (SSL_CTX_check_private_key(tls.native_handle()) != 1) throw std::runtime_error("the key does not belong to the certificate");
    return tls;
}

ssl::context ClientContext(const std::string& p_caFile) {
    ssl::context tls = NewContext(ssl::context::tls_client);
    boost::system::error_code error;
    tls.load_verify_file(p_caFile, error);
    if (error) throw std::runtime_error("CA file: " + error.message());
    // Makes the handshake fail on an unverified server; a client context does not insist on that
    // by default.
    tls.set_verify_mode(ssl::verify_peer);
    return tls;
}

std::string SetUpClientSession(SSL* p_session, const std::string& p_host) {
    X509_VERIFY_PARAM* verify = SSL_get0_param(p_session);
    // The host must appear among the certificate's alternative names; a match in the subject's
    // common name does not count.
    X509_VERIFY_PARAM_set_hostflags(verify, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    boost::system::error_code notAnAddress;
    asio::ip::make_address(p_host, notAnAddress);
    if (!notAnAddress) {
        // An address is checked against the certificate's IP entries, and is never sent as SNI.
        if (X509_VERIFY_PARAM_set1_ip_asc(verify, p_host.c_str()) != 1) return "cannot verify against the address " + p_host;
        return "";
    }
    // Two separate jobs: the first call sends the name so the server can pick its certificate, the
    // second makes verification demand that name.
    if (SSL_set_tlsext_host_name(p_session, p_host.c_str()) != 1 || SSL_set1_host(p_session, p_host.c_str()) != 1) {
        return "cannot set the TLS host name " + p_host;
    }
    return "";
}

}  // namespace DecantTls
