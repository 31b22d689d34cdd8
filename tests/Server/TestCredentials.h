// TLS and signing material for the server tests, made once per test process in a temporary folder
// (removed at exit) with the openssl command: a development CA, a server certificate for localhost
// and 127.0.0.1 signed by it, a second CA that signed nothing the server shows (an "untrusted"
// trust store), and a 24-character signing secret.
#pragma once

#include <filesystem>
#include <string>

namespace ServerTests {

struct TestCredentials {
    std::filesystem::path folder;
    std::filesystem::path caFile;
    std::filesystem::path otherCaFile;
    std::filesystem::path certificateFile;
    std::filesystem::path keyFile;
    std::filesystem::path secretFile;
    std::string secret;

    static const TestCredentials& Get();
};

// A fresh temporary folder for one test, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace ServerTests
