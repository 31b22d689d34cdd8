/*
 * Runs the server executable as a child process and learns from its log when it is ready and on
 * which port. Start spawns the child with stderr sent to a log numbered by start, then polls that
 * log until the listening line appears, the child exits or time runs out. The port read there is
 * passed again on the next Start, and the store stays in the same folder, so a restart keeps
 * address and players. Stop ends and reaps the child, and a positive _pid marks one that is still
 * to be reaped.
 */
#include "DecantServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace TestSupport {
namespace {

// Each start has its own file, such as decant-server-2.log for the second, because opening a log
// truncates it and would lose the earlier lines.
std::filesystem::path LogFile(const std::filesystem::path& p_folder, int p_start) {
    return p_folder / ("decant-server-" + std::to_string(p_start) + ".log");
}

// A file that does not exist gives an empty list, so the log may be polled before the child has
// written anything.
std::vector<std::string> ReadLines(const std::filesystem::path& p_file) {
    std::vector<std::string> lines;
    std::ifstream in(p_file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

DecantServerProcess::DecantServerProcess(Files p_files, std::vector<std::string> p_extraArguments)
    : _files(std::move(p_files)), _extraArguments(std::move(p_extraArguments)) {}

DecantServerProcess::~DecantServerProcess() { Stop(); }

bool DecantServerProcess::Start(std::string& p_why) {
    if (_pid > 0) return true;
    // Counted before the spawn, so a failed start uses up a number too.
    const std::filesystem::path log = LogFile(_files.folder, ++_starts);
    std::vector<std::string> arguments = {DECANT_SERVER_EXECUTABLE,
                                          "--address", "127.0.0.1",
                                          "--port", std::to_string(_port),
                                          "--cert", _files.certificate.string(),
                                          "--key", _files.key.string(),
                                          "--secret-file", _files.secret.string(),
                                          "--store", "sqlite:" + (_files.folder / "players.sqlite3").string(),
                                          "--threads", "2"};
    arguments.insert(arguments.end(), _extraArguments.begin(), _extraArguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of "arguments", so that vector must not change from here
    // until the spawn.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // Keeps Running and Stop from taking a failed spawn for a live child.
        _pid = -1;
        p_why = "cannot start " DECANT_SERVER_EXECUTABLE;
        return false;
    }
    constexpr std::string_view kListening = "listening on wss://127.0.0.1:";
    // 500 rounds with a sleep of 10 ms each make about 5 s, plus the time spent reading the log.
    for (int attempt = 0; attempt < 500; ++attempt) {
        for (const std::string& line : ReadLines(log)) {
            const auto at = line.find(kListening);
            if (at != std::string::npos) {
                // stoi stops at the first character that is not a digit, so text after the port
                // does no harm.
                _port = static_cast<std::uint16_t>(std::stoi(line.substr(at + kListening.size())));
                return true;
            }
        }
        int status = 0;
        // This call reaps a child that ended early. _pid is cleared at once, since a reaped id may
        // be given to another process and Stop must not signal it.
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            const std::vector<std::string> lines = ReadLines(log);
            p_why = "decant-server exited: " + (lines.empty() ? std::string("no log") : lines.back());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    p_why = "decant-server did not start listening within 5 s";
    Stop();
    return false;
}

// Does nothing without a child, so it can be called before the destructor calls it again. The
// blocking wait means the old process has gone before a following Start uses its port and store.
void DecantServerProcess::Stop() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
}

std::vector<std::string> DecantServerProcess::LogLines() const {
    std::vector<std::string> lines;
    for (int start = 1; start <= _starts; ++start) {
        for (std::string& line : ReadLines(LogFile(_files.folder, start))) lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace TestSupport
