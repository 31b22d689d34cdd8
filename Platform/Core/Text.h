// Text helpers for log lines and stored texts.
//
// Format("{0} of {1}", a, b) replaces numbered placeholders (a placeholder may repeat; "{{" and
// "}}" are literal braces; an index without an argument stays as written). Values become text by
// ToText: booleans as "True"/"False", floats in their shortest round-trip decimal form ("2",
// "0.25", "32"), enumerations through an EnumName(value) function found next to the enum.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Platform {

std::string ToText(bool value);
std::string ToText(float value);
std::string ToText(double value);
std::string ToText(std::string_view value);
inline std::string ToText(const char* value) { return value ? std::string(value) : std::string(); }
inline std::string ToText(const std::string& value) { return value; }
inline std::string ToText(char value) { return std::string(1, value); }

template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string ToText(T value) {
    return std::to_string(value);
}

template <class E>
    requires std::is_enum_v<E>
std::string ToText(E value) {
    return std::string(EnumName(value));  // found by argument-dependent lookup beside the enum
}

std::string FormatArgs(std::string_view pattern, const std::vector<std::string>& arguments);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... arguments) {
    return FormatArgs(pattern, std::vector<std::string>{ToText(arguments)...});
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
std::string Trim(std::string_view text);
std::vector<std::string> Split(std::string_view text, char separator);

}  // namespace Platform
