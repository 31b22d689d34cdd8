// The decant-server executable run as a child process for end-to-end tests: a free port on
// 127.0.0.1, a SQLite store and the given certificate, key and secret files in a folder of the
// test's; its stderr (the server log) goes to a file there. Stopped with SIGTERM when the object goes
// (or by Stop), so the next Start of the same object finds the same players.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

class DecantServerProcess {
public:
    struct Files {
        std::filesystem::path folder;  // store and log live here
        std::filesystem::path certificate;
        std::filesystem::path key;
        std::filesystem::path secret;
    };

    explicit DecantServerProcess(Files p_files, std::vector<std::string> p_extraArguments = {});
    ~DecantServerProcess();
    DecantServerProcess(const DecantServerProcess&) = delete;
    DecantServerProcess& operator=(const DecantServerProcess&) = delete;

    // Starts the server and waits until it listens; false (with the log's tail in p_why) otherwise.
    // p_port 0 takes a free port (the first start) and later starts reuse it.
    bool Start(std::string& p_why);
    void Stop();
    bool Running() const { return _pid > 0; }
    std::uint16_t Port() const { return _port; }
    // Every line the server has logged so far, over all its starts.
    std::vector<std::string> LogLines() const;

private:
    Files _files;
    std::vector<std::string> _extraArguments;
    pid_t _pid = -1;
    std::uint16_t _port = 0;
    int _starts = 0;
};

}  // namespace TestSupport
