/*
 * Turns a wss URL into the host, port and request target that a connection needs, and builds the
 * Host header text from the first two. Parse works from left to right: the scheme, the split
 * between authority and target, the host and port, and last whether the host is an address. Each
 * check that fails hands its reason to Fail and gives nullopt, so a caller never gets a
 * half-filled result.
 */
#include "Platform/Net/WebSocketUrl.h"

#include <arpa/inet.h>

#include <cctype>
#include <charconv>

namespace Platform {
namespace {
bool Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

bool IsAddressLiteral(const std::string& host) {
    // Sixteen bytes hold an IPv6 address, the larger of the two forms inet_pton writes here.
    unsigned char buffer[16];
    return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

std::string WebSocketUrl::HostHeader() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<WebSocketUrl> WebSocketUrl::Parse(std::string_view url, std::string* error) {
    constexpr std::string_view kScheme = "wss://";
    if (Lower(url.substr(0, kScheme.size())) != kScheme) {
        Fail(error, "only wss:// URLs are supported (the connection must be TLS): " + std::string(url));
        return std::nullopt;
    }
    // Cannot throw on a short URL: the scheme test has passed, so at least six characters are
    // there.
    std::string_view rest = url.substr(kScheme.size());
    const std::size_t slash = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, slash);
    std::string target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (const std::size_t hash = target.find('#'); hash != std::string::npos) target.erase(hash);
    if (target.empty() || target[0] != '/') target.insert(target.begin(), '/');
    if (authority.find('@') != std::string_view::npos) {
        Fail(error, "credentials in the URL are not supported: " + std::string(url));
        return std::nullopt;
    }

    WebSocketUrl out;
    out.target = std::move(target);
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            Fail(error, "unclosed IPv6 literal in URL: " + std::string(url));
            return std::nullopt;
        }
        out.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                Fail(error, "unexpected text after the IPv6 literal in URL: " + std::string(url));
                return std::nullopt;
            }
            portText = after.substr(1);
        }
    } else {
        const std::size_t colon = authority.rfind(':');
        out.host = Lower(authority.substr(0, colon));
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    }
    if (out.host.empty()) {
        Fail(error, "no host in URL: " + std::string(url));
        return std::nullopt;
    }
    if (!portText.empty()) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
        if (ec != std::errc() || end != portText.data() + portText.size() || value == 0 || value > 65535) {
            Fail(error, "bad port in URL: " + std::string(url));
            return std::nullopt;
        }
        out.port = static_cast<std::uint16_t>(value);
    }
    out.hostIsAddress = IsAddressLiteral(out.host);
    return out;
}

}  // namespace Platform
