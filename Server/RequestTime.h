// The envelope's "request_time": the client's local date and time, "yyyy-MM-dd HH:mm:ss", with no
// zone. The server reads it on its own local clock, which is exact when both run on one machine and
// off by the zone difference otherwise (the request window allows for that).
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace DecantServer {

// The moment the text names on this machine's local clock, or nothing when the text is not exactly
// that format or names no calendar date (a 30th of February, a 13th month): the game's own strict
// reader (Platform::ReadCalendarFields) decides, so both sides refuse the same texts.
std::optional<std::time_t> ParseRequestTime(std::string_view p_text);

// The local time of p_moment in the same format.
std::string FormatRequestTime(std::time_t p_moment);

}  // namespace DecantServer
