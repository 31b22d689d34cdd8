/*
 * Runs the complete server inside the test process. The constructor builds store, handler and
 * listener in that order, each on top of the one before, and then starts listening; the destructor
 * stops the listener first. Log lines go through a process-wide listener into _lines, guarded by
 * _mutex.
 */
#include "RunningServer.h"

#include "Server/RequestHandler.h"
#include "Server/ServerLog.h"
#include "Server/SqlitePlayerStore.h"
#include "Server/WssServer.h"

namespace ServerTests {

DecantServer::ServerSettings TestServerSettings() {
    const TestCredentials& credentials = TestCredentials::Get();
    DecantServer::ServerSettings settings;
    // Port 0 lets the system pick a free port, which Port() reports after the start.
    settings.port = 0;
    settings.threads = 2;
    settings.certificateFile = credentials.certificateFile.string();
    settings.keyFile = credentials.keyFile.string();
    settings.secretFile = credentials.secretFile.string();
    settings.secret = credentials.secret;
    settings.latestVersion = "1.2.0";
    settings.minimumVersion = "1.0.0";
    settings.country = "ES";
    return settings;
}

RunningServer::RunningServer(const std::function<void(DecantServer::ServerSettings&)>& p_adjust)
    : _settings(TestServerSettings()) {
    // Runs before anything is built from the settings, so a test can change any of them.
    if (p_adjust) p_adjust(_settings);
    DecantServer::ServerLog::SetStderrEnabled(false);
    DecantServer::ServerLog::SetListener([this](const std::string& p_line) {
        // Server threads may log while the test reads the lines.
        const std::lock_guard lock(_mutex);
        _lines.push_back(p_line);
    });
    _store = std::make_unique<DecantServer::SqlitePlayerStore>((_folder.Path() / "store.sqlite3").string());
    _handler = std::make_unique<DecantServer::RequestHandler>(_settings, *_store);
    _server = std::make_unique<DecantServer::WssServer>(_settings, *_handler);
    _server->Start();
}

RunningServer::~RunningServer() {
    _server->Stop();
    _server.reset();  // the last connection lines are written here
    DecantServer::ServerLog::SetListener({});
    DecantServer::ServerLog::SetStderrEnabled(true);
}

std::uint16_t RunningServer::Port() const { return _server->Port(); }

std::size_t RunningServer::OpenConnections() const { return _server->OpenConnections(); }

// Returns a copy, which stays valid while the server goes on logging.
std::vector<std::string> RunningServer::LogLines() const {
    const std::lock_guard lock(_mutex);
    return _lines;
}

}  // namespace ServerTests
