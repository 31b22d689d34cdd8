#include "Platform/Core/DateTime.h"

#include <cstdio>
#include <ctime>

namespace Platform {
namespace {

std::string FormatTm(const std::tm& tm, std::string_view pattern) {
    std::string out;
    char buffer[16];
    for (std::size_t i = 0; i < pattern.size();) {
        const auto rest = pattern.substr(i);
        auto put = [&](int value, int width) {
            std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
            out += buffer;
        };
        if (rest.starts_with("yyyy")) { put(tm.tm_year + 1900, 4); i += 4; }
        else if (rest.starts_with("MM")) { put(tm.tm_mon + 1, 2); i += 2; }
        else if (rest.starts_with("dd")) { put(tm.tm_mday, 2); i += 2; }
        else if (rest.starts_with("HH")) { put(tm.tm_hour, 2); i += 2; }
        else if (rest.starts_with("mm")) { put(tm.tm_min, 2); i += 2; }
        else if (rest.starts_with("ss")) { put(tm.tm_sec, 2); i += 2; }
        else { out.push_back(pattern[i]); ++i; }
    }
    return out;
}

}  // namespace

std::string FormatLocalTime(WallClock::time_point when, std::string_view pattern) {
    const std::time_t t = WallClock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    return FormatTm(tm, pattern);
}

std::string FormatUtcTime(WallClock::time_point when, std::string_view pattern) {
    const std::time_t t = WallClock::to_time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return FormatTm(tm, pattern);
}

std::optional<WallClock::time_point> ParseInvariantUtc(std::string_view text) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    const std::string copy(text);
    char trailing = 0;
    if (std::sscanf(copy.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &month, &day, &year, &hour, &minute, &second,
                    &trailing) != 6) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 60) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    const std::time_t seconds = timegm(&tm);
    // Stored text can name any year; the clock counts (nanoseconds here) only some centuries
    // around 1970, and a date beyond them would overflow its arithmetic.
    using Seconds = std::chrono::seconds;
    constexpr auto kLatest = std::chrono::duration_cast<Seconds>(WallClock::duration::max()).count() - 1;
    constexpr auto kEarliest = std::chrono::duration_cast<Seconds>(WallClock::duration::min()).count() + 1;
    if (seconds == static_cast<std::time_t>(-1) && year != 1969) return std::nullopt;
    if (seconds > kLatest || seconds < kEarliest) return std::nullopt;
    return WallClock::from_time_t(seconds);
}

}  // namespace Platform
