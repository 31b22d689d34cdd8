// The server's log: one line per connection and per request (and a few start-up lines), each
// prefixed with the UTC time, written whole to stderr from any thread. Lines name users by id and
// requests by name and id; no caller passes a token, a secret or a message body here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace DecantServer {

class ServerLog {
public:
    static void Write(std::string_view p_line);
    // Every line also goes to p_listener (tests read the log through it); an empty one removes it.
    static void SetListener(std::function<void(const std::string&)> p_listener);
    // Silences stderr (the listener still hears every line).
    static void SetStderrEnabled(bool p_enabled);
};

}  // namespace DecantServer
