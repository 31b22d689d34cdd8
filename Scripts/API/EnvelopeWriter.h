// The exact-byte JSON writer of request envelopes. The signature covers these bytes, so the form is
// fixed and the backend relies on it: one flat object of string members, no whitespace outside
// strings, a null value as the bare word null.
//
// Escaping, for keys and values alike: '"' and '\' get a backslash; tab, line feed, carriage
// return, form feed and backspace become \t \n \r \f \b; every other character below U+0020 and
// the characters U+0085, U+2028 and U+2029 become \u followed by four lowercase hex digits. Every
// other byte, '/', '\'' and all other non-ASCII text included, is written unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Members in writing order; a value without text is written as null.
using EnvelopeMembers = std::vector<std::pair<std::string, std::optional<std::string>>>;

class EnvelopeWriter {
public:
    static std::string Write(const EnvelopeMembers& p_members);
    static void AppendQuoted(std::string& p_out, std::string_view p_text);
};
