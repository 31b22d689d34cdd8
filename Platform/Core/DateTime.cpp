/*
 * Turns moments into text and text back into moments by walking a pattern from left to right.
 * Formatting breaks the time into local or UTC parts and swaps each known letter group for padded
 * digits. Reading walks pattern and text together, gives up at the first mismatch, and checks the
 * ranges only once the whole text has fitted. The invariant parser builds on that reader, then
 * converts the checked fields to seconds and refuses what the clock cannot hold. No state is kept
 * between calls.
 */
#include "Platform/Core/DateTime.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace Platform {
namespace {

std::string FormatTm(const std::tm& tm, std::string_view pattern) {
    std::string out;
    char buffer[16];
    for (std::size_t i = 0; i < pattern.size();) {
        const auto rest = pattern.substr(i);
        // Pads with zeros to the width, so 7 with width 2 gives "07"; a longer number is not cut
        // to the width.
        auto put = [&](int value, int width) {
            std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
            out += buffer;
        };
        // std::tm counts years from 1900 and months from 0, hence the offsets. Case tells "MM"
        // (month) from "mm" (minute).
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

bool IsLeapYear(int p_year) { return (p_year % 4 == 0 && p_year % 100 != 0) || p_year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table unchecked.
int DaysInMonth(int p_year, int p_month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return p_month == 2 && IsLeapYear(p_year) ? 29 : kDays[static_cast<std::size_t>(p_month - 1)];
}

// p_digits ASCII digits of p_text from p_at, no sign, no space.
bool ReadDigits(std::string_view p_text, std::size_t p_at, std::size_t p_digits, int& p_value) {
    // Checked before the loop so that the indexing below stays inside the text.
    if (p_at + p_digits > p_text.size()) return false;
    p_value = 0;
    for (std::size_t i = p_at; i < p_at + p_digits; ++i) {
        const char c = p_text[i];
        if (c < '0' || c > '9') return false;
        p_value = p_value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::optional<CalendarFields> ReadCalendarFields(std::string_view text, std::string_view pattern) {
    struct Letters {
        std::string_view name;
        int CalendarFields::*field;
    };
    static constexpr std::array<Letters, 6> kLetters = {{{"yyyy", &CalendarFields::year},
                                                         {"MM", &CalendarFields::month},
                                                         {"dd", &CalendarFields::day},
                                                         {"HH", &CalendarFields::hour},
                                                         {"mm", &CalendarFields::minute},
                                                         {"ss", &CalendarFields::second}}};
    CalendarFields fields;
    std::size_t at = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        const Letters* letters = nullptr;
        // No group is a prefix of another, so at most one matches and the loop needs no break.
        for (const Letters& candidate : kLetters) {
            if (rest.starts_with(candidate.name)) letters = &candidate;
        }
        if (letters) {
            if (!ReadDigits(text, at, letters->name.size(), fields.*(letters->field))) return std::nullopt;
            at += letters->name.size();
            i += letters->name.size();
        } else {
            if (at >= text.size() || text[at] != pattern[i]) return std::nullopt;
            ++at;
            ++i;
        }
    }
    if (at != text.size()) return std::nullopt;
    // The month test must come first: it short-circuits before DaysInMonth can index with a bad
    // month. 02/29/2023 fails here, as 29 > 28. Hours, minutes and seconds need only upper bounds
    // because ReadDigits accepts no sign.
    if (fields.month < 1 || fields.month > 12 || fields.day < 1 || fields.day > DaysInMonth(fields.year, fields.month) ||
        fields.hour > 23 || fields.minute > 59 || fields.second > 59) {
        return std::nullopt;
    }
    return fields;
}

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
    const std::optional<CalendarFields> fields = ReadCalendarFields(text, kInvariantPattern);
    if (!fields) return std::nullopt;
    const int year = fields->year;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = fields->month - 1;
    tm.tm_mday = fields->day;
    tm.tm_hour = fields->hour;
    tm.tm_min = fields->minute;
    tm.tm_sec = fields->second;
    // timegm takes the fields as UTC, where mktime would apply the local time zone.
    const std::time_t seconds = timegm(&tm);
    // Stored text can name any year; the clock counts (nanoseconds here) only some centuries
    // around 1970, and a date beyond them would overflow its arithmetic.
    using Seconds = std::chrono::seconds;
    // The cast drops the fraction of a second; the one-second margin keeps the limits strictly
    // inside the clock's range.
    constexpr auto kLatest = std::chrono::duration_cast<Seconds>(WallClock::duration::max()).count() - 1;
    constexpr auto kEarliest = std::chrono::duration_cast<Seconds>(WallClock::duration::min()).count() + 1;
    // -1 is both timegm's error value and the valid second 12/31/1969 23:59:59, so the year tells
    // them apart.
    if (seconds == static_cast<std::time_t>(-1) && year != 1969) return std::nullopt;
    // Must precede from_time_t, whose scaling to clock ticks would overflow.
    if (seconds > kLatest || seconds < kEarliest) return std::nullopt;
    return WallClock::from_time_t(seconds);
}

}  // namespace Platform
