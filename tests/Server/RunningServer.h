// decant-server in the test process: a SQLite store in a temporary folder, the request handler and
// the wss listener on a free loopback port, with the test credentials. The server's log lines are
// collected (and kept off stderr) while it runs.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Server/ServerSettings.h"
#include "TestCredentials.h"

namespace DecantServer {
class PlayerStore;
class RequestHandler;
class WssServer;
}  // namespace DecantServer

namespace ServerTests {

// The settings a test server starts from: test credentials, a free port, two threads.
DecantServer::ServerSettings TestServerSettings();

class RunningServer {
public:
    explicit RunningServer(const std::function<void(DecantServer::ServerSettings&)>& p_adjust = {});
    ~RunningServer();

    std::uint16_t Port() const;
    std::size_t OpenConnections() const;
    DecantServer::PlayerStore& Store() { return *_store; }
    const DecantServer::ServerSettings& Settings() const { return _settings; }
    std::vector<std::string> LogLines() const;

private:
    TemporaryFolder _folder;
    DecantServer::ServerSettings _settings;
    std::unique_ptr<DecantServer::PlayerStore> _store;
    std::unique_ptr<DecantServer::RequestHandler> _handler;
    std::unique_ptr<DecantServer::WssServer> _server;
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

}  // namespace ServerTests
