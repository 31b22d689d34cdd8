// decant-server as a child process for end-to-end tests: listening on 127.0.0.1 and a free port,
// with a certificate the test hands it, the build's signing secret file and a SQLite store in the
// test's folder. Its log (stdout and stderr) goes to a file there. Stopped (SIGTERM, then SIGKILL)
// when the object goes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "Support/TestCertificates.h"

namespace TestSupport {

class ServerProcess {
public:
    // Starts the server; Running() tells whether it came up.
    ServerProcess(const std::filesystem::path& executable, const std::filesystem::path& folder, const PemPair& certificate,
                  const std::filesystem::path& secretFile);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Running() const { return _pid > 0 && _port != 0; }
    std::uint16_t Port() const { return _port; }
    std::string Url(const std::string& host = "localhost") const;
    std::string LogText() const;
    void Stop();
    // Ends it at once (SIGKILL): no close frame, no goodbye, as a crash or a power cut would.
    void Kill();

private:
    std::filesystem::path _log;
    pid_t _pid = -1;
    std::uint16_t _port = 0;
};

}  // namespace TestSupport
