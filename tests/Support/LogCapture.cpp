/*
 * Copies each log entry handed to its listener into a list under a mutex, and answers the queries
 * from that list. The listener lives from construction to destruction.
 */
#include "Support/LogCapture.h"

namespace Platform {

LogCapture::LogCapture(bool silenceStderr) {
    _listenerId = Log::AddListener([this](const LogEntry& entry) {
        std::lock_guard lock(_mutex);
        _entries.push_back(entry);
    });
    if (silenceStderr) {
        Log::SetStderrEnabled(false);
        _restoreStderr = true;
    }
}

LogCapture::~LogCapture() {
    // The listener writes through `this`, so it has to go before the list and the mutex are
    // destroyed.
    Log::RemoveListener(_listenerId);
    if (_restoreStderr) {
        Log::SetStderrEnabled(true);
    }
}

// Hands out a copy, so a caller can walk it while further lines arrive.
std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

std::vector<std::string> LogCapture::Lines(LogType type) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> lines;
    for (const auto& entry : _entries) {
        if (entry.type == type) lines.push_back(entry.text);
    }
    return lines;
}

// An empty fragment matches as soon as one entry is held.
bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    for (const auto& entry : _entries) {
        if (entry.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

// Type and fragment must match in the same entry.
bool LogCapture::Contains(LogType type, std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    for (const auto& entry : _entries) {
        if (entry.type == type && entry.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

std::size_t LogCapture::Count(LogType type) const {
    std::lock_guard lock(_mutex);
    std::size_t count = 0;
    for (const auto& entry : _entries) {
        if (entry.type == type) ++count;
    }
    return count;
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

}  // namespace Platform
