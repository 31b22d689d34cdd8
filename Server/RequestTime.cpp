/*
 * Converts between the envelope's zoneless time text and a time_t through this machine's zone
 * rules, so both directions depend on the zone the process runs in.
 */
#include "Server/RequestTime.h"

#include <cstdio>

#include "Platform/Core/DateTime.h"

namespace DecantServer {

std::optional<std::time_t> ParseRequestTime(std::string_view p_text) {
    const std::optional<Platform::CalendarFields> read = Platform::ReadCalendarFields(p_text, Platform::kDateTimePattern);
    if (!read || read->year < 1970) return std::nullopt;
    const auto [year, month, day, hour, minute, second] = *read;
    std::tm fields{};
    // tm counts years from 1900 and months from 0: 2024-03-05 becomes tm_year 124 and tm_mon 2.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;  // whatever the zone's rule says for that date
    const std::time_t moment = std::mktime(&fields);
    // -1 is mktime's failure mark but also a real moment, one second before the epoch: in a zone
    // at UTC+1 the text 1970-01-01 00:59:59 is refused here too.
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
