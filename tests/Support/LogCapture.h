// A test's view of the diagnostic log: the lines written while it lives, through a Log listener.
// Test support only: the game never captures its own log.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/Log.h"

namespace Platform {

// Collects the log lines written during its lifetime (whatever the stderr switch says).
class LogCapture {
public:
    explicit LogCapture(bool silenceStderr = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Lines(LogType type) const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogType type, std::string_view fragment) const;
    std::size_t Count(LogType type) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<LogEntry> _entries;
    int _listenerId = 0;
    bool _restoreStderr = false;
};

}  // namespace Platform
