// Text stored as bytes: the byte-order mark that selects an encoding, and the conversion to the
// UTF-8 the program works in.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The bytes as UTF-8 text: a leading byte-order mark is consumed and selects the encoding (UTF-8,
// UTF-16 LE/BE and UTF-32 LE/BE are converted, malformed units becoming U+FFFD); without a mark the
// bytes are taken as UTF-8 as they are.
std::string DecodeText(std::string bytes);

}  // namespace Platform
