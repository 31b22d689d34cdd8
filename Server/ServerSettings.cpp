/*
 * Turns the command line into ServerSettings and prints the help text, both from one table of
 * options. The parser looks each argument up in that table and lets the row's apply function
 * convert, check and store the value. It stops at the first problem and reports it in the
 * reading's error, so the settings count only while that text is empty. After the arguments come
 * the checks that need all of them: the required files, the thread count and last the signing
 * secret, read from its file.
 */
#include "Server/ServerSettings.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

namespace DecantServer {
namespace {

#ifndef DECANT_SERVER_VERSION
// Has to be a string literal, because the help text of latest-version joins it to its neighbours
// at compile time.
#define DECANT_SERVER_VERSION "0"
#endif

// Accepts a number only when the whole text is one: for "80x" from_chars stops at the x, short of
// the end, and the text is refused. A leading plus sign or space, or a number too large for the
// type, fails as well. The limits are inclusive, and p_value keeps its old content on failure, so
// a default survives.
template <typename Number>
bool ReadNumber(const std::string& p_text, Number& p_value, Number p_lowest, Number p_highest) {
    Number value{};
    const auto [at, error] = std::from_chars(p_text.data(), p_text.data() + p_text.size(), value);
    if (p_text.empty() || error != std::errc() || at != p_text.data() + p_text.size()) return false;
    if (value < p_lowest || value > p_highest) return false;
    p_value = value;
    return true;
}

// One row of the table. An empty value marks a switch that takes no argument; otherwise it is the
// placeholder shown in the help. apply returns false to refuse a value, and may have stored it by
// then, which is harmless because parsing ends there with an error.
struct Option {
    const char* name;
    const char* value;
    const char* help;
    std::function<bool(ServerSettings&, const std::string&)> apply;
};

// Built on the first call and shared from then on. A new setting needs just a row here: the parser
// finds it by name and the help lists it in table order.
const std::vector<Option>& Options() {
    static const std::vector<Option> kOptions = {
        {"address", "IP", "address to listen on (default 127.0.0.1)",
         [](ServerSettings& s, const std::string& v) { s.address = v; return !v.empty(); }},
        {"port", "N", "port to listen on, 0 for any free one (default 8443)",
         [](ServerSettings& s, const std::string& v) {
             unsigned port = 0;
             if (!ReadNumber(v, port, 0u, 65535u)) return false;
             // The range check comes first, so the cast loses nothing: 70000 is refused instead of
             // wrapping to 4464.
             s.port = static_cast<std::uint16_t>(port);
             return true;
         }},
        {"cert", "FILE", "PEM certificate chain of the server (required)",
         [](ServerSettings& s, const std::string& v) { s.certificateFile = v; return !v.empty(); }},
        {"key", "FILE", "PEM private key of that certificate (required)",
         [](ServerSettings& s, const std::string& v) { s.keyFile = v; return !v.empty(); }},
        {"secret-file", "FILE", "file holding the request signing secret shared with the game (required)",
         [](ServerSettings& s, const std::string& v) { s.secretFile = v; return !v.empty(); }},
        {"store", "WHERE",
         "player store: sqlite:FILE (default sqlite:decant-server.sqlite3) or postgresql:CONNINFO / "
         "postgresql://... for several server processes sharing one database",
         [](ServerSettings& s, const std::string& v) { s.store = v; return !v.empty(); }},
        {"country", "TEXT", "\"country\" of every user_reload answer (default Unknown)",
         [](ServerSettings& s, const std::string& v) { s.country = v; return true; }},
        {"latest-version", "VERSION",
         "newest app version; older ones are told \"update_available\" 1 (default " DECANT_SERVER_VERSION ")",
         [](ServerSettings& s, const std::string& v) { s.latestVersion = v; return true; }},
        {"min-version", "VERSION", "oldest app version served; older ones get app_needs_update (default 0)",
         [](ServerSettings& s, const std::string& v) { s.minimumVersion = v; return true; }},
        {"request-window", "SECONDS",
         "largest distance between an envelope's request_time and the server's local clock (default 604800: "
         "queued requests are replayed with the time they were made)",
         [](ServerSettings& s, const std::string& v) {
             // The upper limit is ten years of 365 days, 315360000 seconds. Starting the product
             // with a 64-bit factor keeps all of it in 64 bits.
             return ReadNumber(v, s.requestWindowSeconds, std::int64_t{1}, std::int64_t{10} * 365 * 24 * 3600);
         }},
        {"max-message-bytes", "N", "largest message accepted; a bigger one closes the connection (default 65536)",
         [](ServerSettings& s, const std::string& v) {
             return ReadNumber(v, s.maxMessageBytes, std::size_t{256}, std::size_t{16} * 1024 * 1024);
         }},
        {"handshake-timeout", "SECONDS", "time allowed for the TLS and WebSocket handshakes (default 10)",
         [](ServerSettings& s, const std::string& v) { return ReadNumber(v, s.handshakeTimeoutSeconds, 1, 3600); }},
        {"idle-timeout", "SECONDS", "a connection silent this long (pings unanswered) is closed (default 120)",
         [](ServerSettings& s, const std::string& v) { return ReadNumber(v, s.idleTimeoutSeconds, 2, 86400); }},
        {"max-connections", "N", "connections served at once; more are refused (default 10000)",
         [](ServerSettings& s, const std::string& v) {
             return ReadNumber(v, s.maxConnections, std::size_t{1}, std::size_t{1000000});
         }},
        {"threads", "N", "network threads (default: one per core, at most 4)",
         [](ServerSettings& s, const std::string& v) { return ReadNumber(v, s.threads, 1, 256); }},
        {"reuse-port", "", "share the port with other decant-server processes on this machine (SO_REUSEPORT)",
         [](ServerSettings& s, const std::string&) { s.reusePort = true; return true; }},
    };
    return kOptions;
}

}  // namespace

std::string ReadSigningSecret(const std::string& p_file, std::string& p_error) {
    // Binary mode leaves line ends as they are, so a CR LF ending arrives as two characters and
    // the loop below strips both.
    std::ifstream in(p_file, std::ios::binary);
    if (!in) {
        p_error = "cannot read the secret file " + p_file;
        return {};
    }
    std::string secret((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
    // Spaces count as printable and stay part of the secret, even at the ends: "abc " and "abc"
    // are different secrets. A tab, a line break in the middle or a byte above 0x7e refuses the
    // file, whether char is signed or not.
    const bool printable = std::all_of(secret.begin(), secret.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
    // all_of holds for an empty text, so emptiness needs its own test.
    if (secret.empty() || !printable) {
        p_error = "the secret file " + p_file + " must hold one line of printable ASCII characters";
        return {};
    }
    return secret;
}

SettingsReading ParseServerSettings(const std::vector<std::string>& p_arguments) {
    SettingsReading reading;
    // Set before the loop so that --latest-version can replace it; the struct itself leaves this
    // field empty.
    reading.settings.latestVersion = DECANT_SERVER_VERSION;
    for (std::size_t i = 0; i < p_arguments.size(); ++i) {
        const std::string& argument = p_arguments[i];
        if (argument == "--help" || argument == "-h") {
            reading.showHelp = true;
            return reading;
        }
        if (!argument.starts_with("--")) {
            reading.error = "unexpected argument " + argument;
            return reading;
        }
        std::string name = argument.substr(2);
        std::string value;
        bool hasValue = false;
        if (const auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        const auto& options = Options();
        const auto option = std::find_if(options.begin(), options.end(), [&](const Option& o) { return name == o.name; });
        if (option == options.end()) {
            reading.error = "unknown setting --" + name + " (see --help)";
            return reading;
        }
        const bool takesValue = *option->value != '\0';
        // A switch skips this, so it never swallows the argument after it.
        if (takesValue && !hasValue) {
            if (i + 1 >= p_arguments.size()) {
                reading.error = "--" + name + " needs a value";
                return reading;
            }
            // Moving i along keeps the loop from reading the value as an argument of its own:
            // after "--port 9000" it goes on behind 9000.
            value = p_arguments[++i];
        }
        if (!option->apply(reading.settings, value)) {
            reading.error = "bad value for --" + name + " (see --help)";
            return reading;
        }
    }
    ServerSettings& settings = reading.settings;
    // Tested after the loop because the settings may come in any order. Empty means not given, as
    // these three rows refuse an empty value.
    if (settings.certificateFile.empty() || settings.keyFile.empty() || settings.secretFile.empty()) {
        reading.error = "--cert, --key and --secret-file are required (see --help)";
        return reading;
    }
    // 0 can only mean that --threads was not given, since its row accepts 1 to 256.
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1,
    // and 16 cores into 4.
    if (settings.threads == 0) {
        settings.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    }
    // Writes its failure straight into reading.error, which is still empty at this point, so
    // callers have one place to check.
    settings.secret = ReadSigningSecret(settings.secretFile, reading.error);
    return reading;
}

std::string HelpText() {
    std::ostringstream text;
    text << "usage: decant-server --cert FILE --key FILE --secret-file FILE [settings]\n"
            "The game's backend: signed JSON requests over a secure WebSocket (wss).\n\n"
            "settings (--name VALUE or --name=VALUE):\n";
    for (const Option& option : Options()) {
        std::string head = std::string("  --") + option.name + (*option.value ? std::string(" ") + option.value : "");
        text << head;
        // Pads the name column to 28 characters: "  --port N" has 10 and gets 18 spaces. "
        // --handshake-timeout SECONDS" has 29 and gets one; subtracting without the test would
        // wrap around, as sizes are unsigned.
        text << std::string(head.size() < 28 ? 28 - head.size() : 1, ' ') << option.help << "\n";
    }
    text << "  --help                    this text\n"
            "\nSIGINT or SIGTERM stops the server. It logs one line per connection and per request to stderr.\n";
    return text.str();
}

}  // namespace DecantServer
