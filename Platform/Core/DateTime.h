// Date and time texts in the patterns the game stores and sends: "yyyy-MM-dd HH:mm:ss",
// "yyyy-MM-dd", "HH:mm:ss" and the invariant "MM/dd/yyyy HH:mm:ss". Only these pattern letters are
// understood (yyyy MM dd HH mm ss); anything else is copied as it stands.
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

// Reads "MM/dd/yyyy HH:mm:ss" (the invariant form) as UTC; nullopt when it does not fit, or names
// a moment the wall clock cannot hold (centuries away).
std::optional<WallClock::time_point> ParseInvariantUtc(std::string_view text);

inline constexpr std::string_view kDateTimePattern = "yyyy-MM-dd HH:mm:ss";
inline constexpr std::string_view kDatePattern = "yyyy-MM-dd";
inline constexpr std::string_view kTimePattern = "HH:mm:ss";
inline constexpr std::string_view kInvariantPattern = "MM/dd/yyyy HH:mm:ss";

}  // namespace Platform
