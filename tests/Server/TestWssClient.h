// A small blocking wss client for the server tests (Boost.Beast over OpenSSL, kept in
// TestWssClient.cpp): it verifies the server's certificate against a given CA and host name like the
// game does, sends text or binary messages, reads answers with a time limit and reports the close
// code the server sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ServerTests {

class TestWssClient {
public:
    TestWssClient();
    ~TestWssClient();
    TestWssClient(const TestWssClient&) = delete;
    TestWssClient& operator=(const TestWssClient&) = delete;

    // TCP, TLS (peer verified against p_caFile for p_host) and the WebSocket handshake. Returns the
    // failure's reason, empty on success.
    std::string Connect(std::uint16_t p_port, const std::string& p_caFile, const std::string& p_host = "localhost");
    bool SendText(const std::string& p_text);
    bool SendBinary(const std::string& p_bytes);
    // The next message, or nothing when the connection closed, failed or stayed silent too long.
    std::optional<std::string> Read(std::chrono::milliseconds p_limit = std::chrono::seconds(5));
    // The code of the server's close frame once one arrived (Read gave nothing), else 0.
    std::uint16_t CloseCode() const;
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// Opens a plain TCP connection to the port, sends p_bytes (maybe nothing) and waits until the server
// drops it; true when that happened within p_limit.
bool ServerDropsRawConnection(std::uint16_t p_port, const std::string& p_bytes, std::chrono::milliseconds p_limit);

}  // namespace ServerTests
