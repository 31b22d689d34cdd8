// Text stored as bytes: the byte-order mark that selects an encoding, the conversion to the UTF-8
// the program works in, and the one UTF-8 codec between text and code points (drawing decodes,
// the converters encode). Malformed input never throws: it becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The bytes as UTF-8 text: a leading byte-order mark is consumed and selects the encoding (UTF-8,
// UTF-16 LE/BE and UTF-32 LE/BE are converted, malformed units becoming U+FFFD); without a mark the
// bytes are taken as UTF-8 as they are.
std::string DecodeText(std::string bytes);

// Decodes UTF-8, replacing each malformed sequence with U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// Appends one code point as UTF-8; surrogates and values above U+10FFFF are written as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace Platform
