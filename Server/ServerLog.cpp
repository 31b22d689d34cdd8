/*
 * Stamps a line with the UTC time, then passes it to stderr and the listener under one mutex, so
 * both get the lines in the same order. The setters take that mutex too, so a change falls between
 * two lines. The stamp is made before the lock, so neighbouring lines can be slightly out of time
 * order.
 */
#include "Server/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace DecantServer {
namespace {

std::mutex g_mutex;
std::function<void(const std::string&)> g_listener;
bool g_stderrEnabled = true;

std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The part below a second: 1700000000123 ms gives 123, printed as .123Z.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace

void ServerLog::Write(std::string_view p_line) {
    std::string line = Timestamp();
    line.push_back(' ');
    line.append(p_line);
    const std::lock_guard lock(g_mutex);
    if (g_stderrEnabled) {
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stderr);
        line.pop_back();
    }
    // Runs with g_mutex held, so a listener must not call ServerLog itself: the mutex is not
    // recursive.
    if (g_listener) g_listener(line);
}

void ServerLog::SetListener(std::function<void(const std::string&)> p_listener) {
    const std::lock_guard lock(g_mutex);
    g_listener = std::move(p_listener);
}

void ServerLog::SetStderrEnabled(bool p_enabled) {
    const std::lock_guard lock(g_mutex);
    g_stderrEnabled = p_enabled;
}

}  // namespace DecantServer
