#include "Server/RequestTime.h"

#include <array>
#include <cstdio>

namespace DecantServer {
namespace {

bool ReadNumber(std::string_view p_text, std::size_t p_at, std::size_t p_digits, int& p_value) {
    p_value = 0;
    for (std::size_t i = p_at; i < p_at + p_digits; ++i) {
        const char c = p_text[i];
        if (c < '0' || c > '9') return false;
        p_value = p_value * 10 + (c - '0');
    }
    return true;
}

bool IsLeapYear(int p_year) { return (p_year % 4 == 0 && p_year % 100 != 0) || p_year % 400 == 0; }

int DaysInMonth(int p_year, int p_month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return p_month == 2 && IsLeapYear(p_year) ? 29 : kDays[static_cast<std::size_t>(p_month - 1)];
}

}  // namespace

std::optional<std::time_t> ParseRequestTime(std::string_view p_text) {
    // yyyy-MM-dd HH:mm:ss
    if (p_text.size() != 19 || p_text[4] != '-' || p_text[7] != '-' || p_text[10] != ' ' || p_text[13] != ':' ||
        p_text[16] != ':') {
        return std::nullopt;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadNumber(p_text, 0, 4, year) || !ReadNumber(p_text, 5, 2, month) || !ReadNumber(p_text, 8, 2, day) ||
        !ReadNumber(p_text, 11, 2, hour) || !ReadNumber(p_text, 14, 2, minute) || !ReadNumber(p_text, 17, 2, second)) {
        return std::nullopt;
    }
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;  // whatever the zone's rule says for that date
    const std::time_t moment = std::mktime(&fields);
    if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
    return moment;
}

std::string FormatRequestTime(std::time_t p_moment) {
    std::tm fields{};
    localtime_r(&p_moment, &fields);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    return text;
}

}  // namespace DecantServer
