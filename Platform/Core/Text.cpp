/*
 * Turns values into text and does the small string work around it: filling numbered placeholders,
 * joining, splitting and trimming. FormatArgs receives arguments already converted by the ToText
 * overloads, so it deals in strings alone and scans the pattern once from left to right. Results
 * are new strings that own their characters, so the views passed in need to live only for the
 * call.
 */
#include "Platform/Core/Text.h"

#include <charconv>
#include <cmath>

#include "Platform/Core/FloatText.h"

namespace Platform {
namespace {

template <class F>
std::string ShortestFloat(F value) {
    // NaN, the infinities and zero are settled first, so ShortestRoundTripText sees only finite,
    // non-zero values.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";  // also folds -0
    std::string text = ShortestRoundTripText(value);
    // "1e+20" reads as the engine writes it: "1E+20".
    for (char& c : text) {
        if (c == 'e') c = 'E';
    }
    return text;
}

}  // namespace

std::string ToText(bool value) { return value ? "True" : "False"; }
std::string ToText(float value) { return ShortestFloat(value); }
std::string ToText(double value) { return ShortestFloat(value); }
std::string ToText(std::string_view value) { return std::string(value); }

// Inserted arguments are not scanned again, so braces inside them come out as they are. With the
// single argument "a", the pattern "{{0}} {0} {1}" gives "{0} a {1}".
std::string FormatArgs(std::string_view pattern, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(pattern.size() + 16 * arguments.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out.push_back('}');
            ++i;
            continue;
        }
        if (c == '{') {
            const std::size_t close = pattern.find('}', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                std::size_t index = 0;
                const auto digits = pattern.substr(i + 1, close - i - 1);
                const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), index);
                // The whole run between the braces must be digits and fit the index type: "{0:x}"
                // stops the parse early and "{ 0}" fails it, and the '{' is then copied as plain
                // text.
                if (parsed.ec == std::errc() && parsed.ptr == digits.data() + digits.size() &&
                    index < arguments.size()) {
                    out += arguments[index];
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(c);
    }
    return out;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
bool EndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

std::string Trim(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t begin = 0;
    // The second loop below stops at begin, so text made only of blanks gives an empty string.
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

// Returns one part more than there are separators: empty text gives one empty part, and "a,,b"
// gives "a", "" and "b".
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace Platform
