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
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return WallClock::from_time_t(timegm(&tm));
}

}  // namespace Platform
