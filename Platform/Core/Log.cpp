/*
 * Sends each log line to a terminal stream, an appended file and registered callbacks. The
 * functions for the four levels all end in Write, which applies the filter and then serves the
 * sinks in that order. Settings and sinks live in one shared state whose mutex is held for the
 * whole of Write, so lines from different threads do not mix. The terminal gets the markup
 * converted or stripped, while the file and callbacks get the text unchanged; callbacks receive
 * the level as a type instead of a tag.
 */
#include "Platform/Core/Log.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "Platform/Core/LogMarkup.h"

namespace Platform {
namespace {

// Every field below is read and written with the mutex held.
struct LogState {
    std::recursive_mutex mutex;  // a listener may log again from inside its callback
    LogFilter filter = LogFilter::Everything;
    bool toStderr = true;
    std::FILE* terminal = nullptr;        // null: stderr
    std::optional<bool> colours;          // unset: decided by the stream on first use
    std::ofstream file;
    std::map<int, Log::Listener> listeners;
    int nextListenerId = 1;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging stays valid during exit
    return *state;
}

bool StreamWantsColours(std::FILE* stream) {
#ifdef __EMSCRIPTEN__
    // The browser's console is the "terminal" there, and it shows escape codes as text.
    (void)stream;
    return false;
#else
    const char* noColor = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as not set.
    return ::isatty(::fileno(stream)) == 1 && !(noColor && *noColor);
#endif
}

}  // namespace

std::string_view Log::TypeName(LogType type) {
    switch (type) {
        case LogType::Info: return "Info";
        case LogType::Warning: return "Warning";
        case LogType::Error: return "Error";
        case LogType::Exception: return "Exception";
    }
    // Reached only by a value outside the enum.
    return "Info";
}

void Log::Info(std::string_view text) { Write(LogType::Info, text); }
void Log::Warning(std::string_view text) { Write(LogType::Warning, text); }
void Log::Error(std::string_view text) { Write(LogType::Error, text); }
void Log::Exception(std::string_view text) { Write(LogType::Exception, text); }

void Log::Exception(const std::exception& error, std::string_view where) {
    std::string text;
    if (!where.empty()) {
        text.append(where).append(": ");
    }
    text.append(error.what());
    Write(LogType::Exception, text);
}

void Log::SetFilter(LogFilter filter) {
    std::lock_guard lock(State().mutex);
    State().filter = filter;
}

LogFilter Log::Filter() {
    std::lock_guard lock(State().mutex);
    return State().filter;
}

bool Log::OpenFileSink(const std::filesystem::path& file) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::error_code ec;
    if (file.has_parent_path()) {
        // With an error code this does not throw; a folder that could not be made shows up as a
        // failed open below.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    // Opening a stream that is already open fails, so the previous file is closed first. This lets
    // a second call switch files.
    state.file.close();
    state.file.open(file, std::ios::app | std::ios::binary);
    return state.file.is_open();
}

void Log::CloseFileSink() {
    std::lock_guard lock(State().mutex);
    State().file.close();
}

void Log::SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().toStderr = enabled;
}

void Log::SetTerminal(std::FILE* stream, std::optional<bool> colours) {
    std::lock_guard lock(State().mutex);
    State().terminal = stream;
    // Leaving this unset makes the next terminal line decide afresh for the new stream.
    State().colours = colours;
}

int Log::AddListener(Listener listener) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Ids count up and are not handed out again after removal, so an old id cannot remove a newer
    // listener.
    const int id = state.nextListenerId++;
    state.listeners.emplace(id, std::move(listener));
    return id;
}

void Log::RemoveListener(int id) {
    std::lock_guard lock(State().mutex);
    State().listeners.erase(id);
}

void Log::Write(LogType type, std::string_view text) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.filter == LogFilter::ExceptionsOnly && type != LogType::Exception) {
        return;
    }
    const std::string_view tag = type == LogType::Info      ? ""
                                 : type == LogType::Warning ? "warning: "
                                 : type == LogType::Error   ? "error: "
                                                            : "exception: ";
    if (state.toStderr) {
        std::FILE* terminal = state.terminal ? state.terminal : stderr;
        // Decided once and kept, so later lines do not query the stream or the environment again.
        if (!state.colours) state.colours = StreamWantsColours(terminal);
        const std::string shown = *state.colours ? LogMarkup::ToAnsi(text) : LogMarkup::Strip(text);
        // A string_view need not end in a null character, so the lengths are passed explicitly.
        std::fprintf(terminal, "%.*s%.*s\n", static_cast<int>(tag.size()), tag.data(), static_cast<int>(shown.size()),
                     shown.data());
    }
    if (state.file.is_open()) {
        state.file << tag << text << '\n';
        // Flushed per line, so lines already logged are not left in the stream's buffer if the
        // process dies.
        state.file.flush();
    }
    if (!state.listeners.empty()) {
        const LogEntry entry{type, std::string(text)};
        // Copy: a listener may remove itself while being called.
        const auto listeners = state.listeners;
        // Because the copy is walked, a listener removed during this loop still gets this entry,
        // and one added starts with the next line. A listener that logs runs Write again right
        // here, so the listeners after it see the inner line first.
        for (const auto& [id, listener] : listeners) {
            listener(entry);
        }
    }
}

}  // namespace Platform
