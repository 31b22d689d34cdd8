// The hex SHA-1 digest of a text, as the request signature uses it.
#pragma once

#include <string>
#include <string_view>

class ToSha1 {
public:
    // The text's UTF-8 bytes (no byte-order mark) digested; 40 lowercase hexadecimal digits.
    static std::string Sha1Sum(std::string_view p_text);
};
