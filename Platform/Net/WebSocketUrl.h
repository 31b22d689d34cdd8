// A wss URL taken apart for connecting: host (an IPv6 literal without its brackets), port and the
// request target. Only wss is accepted: the client speaks TLS and nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

struct WebSocketUrl {
    std::string host;
    std::uint16_t port = 443;
    std::string target = "/";  // path and query, never empty
    bool hostIsAddress = false;  // an IPv4 or IPv6 literal (verified against IP names, no SNI)

    // "host:port" as the HTTP Host header wants it (brackets around IPv6 literals).
    std::string HostHeader() const;

    // nullopt with the reason in *error for anything that is not wss://host[:port][/target].
    static std::optional<WebSocketUrl> Parse(std::string_view url, std::string* error = nullptr);
};

}  // namespace Platform
