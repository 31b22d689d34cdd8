// The one place that sets up TLS for the development backend and the programs that speak to it
// (the load tool, the server's test client, the game's scripted test peers), with the project's
// settings: TLS 1.2 at least; a server presents its certificate chain with the key checked to
// belong to it; a client verifies the peer against one CA file and checks that the certificate
// names the host in subjectAltName (never the subject's common name, as browsers and the game do).
//
// Include only from the translation units that already speak Asio's TLS (each is slow to compile).
#pragma once

#include <string>
#include <string_view>

#include <boost/asio/ssl/context.hpp>

namespace DecantTls {

// A server context from PEM files; throws std::runtime_error naming the file that failed.
boost::asio::ssl::context ServerContextFromFiles(const std::string& p_certificateFile, const std::string& p_keyFile);
// A server context from PEM text held in memory (certificates made by a test); throws
// std::runtime_error when either does not load or the key does not belong to the certificate.
boost::asio::ssl::context ServerContextFromPem(std::string_view p_certificate, std::string_view p_key);
// A client context that trusts the CA in p_caFile only; throws std::runtime_error when it does not
// load.
boost::asio::ssl::context ClientContext(const std::string& p_caFile);
// Prepares one client session for p_host (a DNS name or an IP address): the name it asks for and
// the name the peer's certificate must carry. Returns an empty text, or what failed.
std::string SetUpClientSession(SSL* p_session, const std::string& p_host);

}  // namespace DecantTls
