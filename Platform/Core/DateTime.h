// Date and time texts in the patterns the game stores and sends: "yyyy-MM-dd HH:mm:ss",
// "yyyy-MM-dd", "HH:mm:ss" and the invariant "MM/dd/yyyy HH:mm:ss". Only these pattern letters are
// understood (yyyy MM dd HH mm ss); anything else is copied as it stands.
//
// ReadCalendarFields is the one strict reader of such texts, for the game and for decant-server
// (which links this pair alone; it depends on the standard library only).
//
// These read the wall clock; gameplay timing never does (it runs on the game clock).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

using WallClock = std::chrono::system_clock;

std::string FormatLocalTime(WallClock::time_point when, std::string_view pattern);
std::string FormatUtcTime(WallClock::time_point when, std::string_view pattern);
inline std::string LocalNowText(std::string_view pattern) { return FormatLocalTime(WallClock::now(), pattern); }
inline std::string UtcNowText(std::string_view pattern) { return FormatUtcTime(WallClock::now(), pattern); }

struct CalendarFields {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool operator==(const CalendarFields&) const = default;
};

// Reads text written in `pattern` (the letters above): each field exactly as many ASCII digits as
// its letters, every other character as itself, nothing before or after. Nullopt unless the
// fields name a real date and time of day: month 1-12, a day its month has (leap years counted),
// 00:00:00 to 23:59:59. Fields the pattern lacks keep the defaults above.
std::optional<CalendarFields> ReadCalendarFields(std::string_view text, std::string_view pattern);

// Reads "MM/dd/yyyy HH:mm:ss" (the invariant form) as UTC, by ReadCalendarFields; nullopt when it
// does not fit, or names a moment the wall clock cannot hold (centuries away).
std::optional<WallClock::time_point> ParseInvariantUtc(std::string_view text);

inline constexpr std::string_view kDateTimePattern = "yyyy-MM-dd HH:mm:ss";
inline constexpr std::string_view kDatePattern = "yyyy-MM-dd";
inline constexpr std::string_view kTimePattern = "HH:mm:ss";
inline constexpr std::string_view kInvariantPattern = "MM/dd/yyyy HH:mm:ss";

}  // namespace Platform
