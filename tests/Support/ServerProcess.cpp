#include "Support/ServerProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace TestSupport {

ServerProcess::ServerProcess(const std::filesystem::path& executable, const std::filesystem::path& folder,
                             const PemPair& certificate, const std::filesystem::path& secretFile)
    : _log(folder / "decant-server.log") {
    std::filesystem::create_directories(folder);
    const auto certFile = folder / "server.crt";
    const auto keyFile = folder / "server.key";
    std::ofstream(certFile) << certificate.certificate;
    std::ofstream(keyFile) << certificate.privateKey;
    std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    std::vector<std::string> args = {executable.string(), "--address", "127.0.0.1", "--port", "0",
                                     "--cert", certFile.string(), "--key", keyFile.string(),
                                     "--secret-file", secretFile.string(),
                                     "--store", "sqlite:" + (folder / "players.sqlite3").string()};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away before the spawn;
    // the list ends with a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, _log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open of descriptor 1, so that errors land in the same log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (_pid <= 0) return;

    // Up when it names its port.
    const std::string marker = "listening on wss://127.0.0.1:";
    // If the port has not appeared in 15 seconds the constructor returns with the child still
    // running, and Stop ends it later.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
        const std::string text = LogText();
        if (const std::size_t at = text.find(marker); at != std::string::npos) {
            _port = static_cast<std::uint16_t>(std::stoi(text.substr(at + marker.size())));
            return;
        }
        int status = 0;
        // The child exited early and is now reaped, so its pid may be reused and must not be
        // signalled.
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ServerProcess::~ServerProcess() { Stop(); }

void ServerProcess::Stop() {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    int status = 0;
    // Up to 100 polls of 30 ms give the child about 3 seconds to exit before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    kill(_pid, SIGKILL);
    waitpid(_pid, &status, 0);
    _pid = -1;
}

void ServerProcess::Kill() {
    if (_pid <= 0) return;
    // SIGKILL cannot be handled, so the child gets no chance to clean up, as in a crash.
    kill(_pid, SIGKILL);
    int status = 0;
    waitpid(_pid, &status, 0);
    _pid = -1;
}

std::string ServerProcess::Url(const std::string& host) const { return "wss://" + host + ":" + std::to_string(_port) + "/"; }

std::string ServerProcess::LogText() const {
    std::ifstream in(_log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace TestSupport
