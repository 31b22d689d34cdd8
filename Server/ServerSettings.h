// decant-server's settings, from its command line; `decant-server --help` lists them (HelpText).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace DecantServer {

struct ServerSettings {
    std::string address = "127.0.0.1";
    std::uint16_t port = 8443;  // 0 picks a free port (the log line "listening on" names it)
    std::string certificateFile;  // PEM certificate chain
    std::string keyFile;          // PEM private key
    std::string secretFile;       // the request signing secret shared with the game
    std::string secret;           // read from secretFile by ParseServerSettings
    std::string store = "sqlite:decant-server.sqlite3";
    std::string country = "Unknown";     // "country" of every "user_reload" answer
    std::string latestVersion;           // newer than the player's app_version: "update_available" 1
    std::string minimumVersion = "0";    // older than this: app_needs_update
    std::int64_t requestWindowSeconds = 7 * 24 * 3600;
    std::size_t maxMessageBytes = 64 * 1024;
    int handshakeTimeoutSeconds = 10;
    int idleTimeoutSeconds = 120;
    std::size_t maxConnections = 10000;
    int threads = 0;  // 0: one per core, at most 4
    bool reusePort = false;
};

struct SettingsReading {
    ServerSettings settings;
    bool showHelp = false;
    std::string error;  // empty when the settings are usable
};

// Reads "--name value" / "--name=value" arguments (p_arguments without the program name), then the
// secret file. Certificate, key and secret file are required.
SettingsReading ParseServerSettings(const std::vector<std::string>& p_arguments);

// The signing secret in p_file: its text without a trailing line end; it must be printable ASCII.
// Sets p_error and returns empty text when the file is missing, empty or holds anything else.
std::string ReadSigningSecret(const std::string& p_file, std::string& p_error);

std::string HelpText();

}  // namespace DecantServer
