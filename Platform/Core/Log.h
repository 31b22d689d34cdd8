// The diagnostic log: information, warning, error and exception lines, one process-wide stream.
//
// Text is kept exactly as given, colour markup such as "<color=red>...</color>" included: it is
// part of the line, and the file sink and listeners (tests capture the log through one) get it
// so. The terminal sink (stderr) shows the markup as ANSI colours when it is a terminal and strips it when
// it is not (a pipe, a CI log); see LogMarkup.h. A filter can pass exceptions only, as the production build does. Safe to call from
// any thread; listeners are called on the logging thread, one line at a time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class LogType { Info, Warning, Error, Exception };

struct LogEntry {
    LogType type = LogType::Info;
    std::string text;
};

enum class LogFilter { Everything, ExceptionsOnly };

class Log {
public:
    using Listener = std::function<void(const LogEntry&)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Exception(std::string_view text);
    // Logs the exception's message, prefixed by where it was caught.
    static void Exception(const std::exception& error, std::string_view where = {});

    static void SetFilter(LogFilter filter);
    static LogFilter Filter();

    // Appends every line that passes the filter to this file (created with its folders).
    static bool OpenFileSink(const std::filesystem::path& file);
    static void CloseFileSink();
    static void SetStderrEnabled(bool enabled);
    // Where the terminal sink writes (stderr by default) and whether it renders the markup as
    // colours: `colours` unset decides by the stream (a terminal, and NO_COLOR not set).
    static void SetTerminal(std::FILE* stream, std::optional<bool> colours = std::nullopt);

    // Listeners see every line that passes the filter.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    static std::string_view TypeName(LogType type);

private:
    static void Write(LogType type, std::string_view text);
};

}  // namespace Platform
