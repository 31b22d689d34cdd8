#include "Platform/Core/FloatText.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <type_traits>

namespace Platform {
namespace {

// A decimal value as its significant digits ("15") and the power of ten of the first one (-7 for
// 1.5e-07).
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

template <class F>
F ReadBackFloatText(const char* text) {
    if constexpr (std::is_same_v<F, float>) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

// "d.ddde[+-]xx" as printf writes it into digits and an exponent.
DecimalDigits SplitScientificText(std::string_view text) {
    DecimalDigits out;
    const std::size_t e = text.find('e');
    for (const char c : text.substr(0, e)) {
        if (c >= '0' && c <= '9') out.digits.push_back(c);
    }
    out.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    return out;
}

// Adds p_step (+1 or -1) to the last digit, carrying; the neighbour of a rounded candidate.
DecimalDigits StepLastDigit(DecimalDigits value, int p_step) {
    std::string& d = value.digits;
    int i = static_cast<int>(d.size()) - 1;
    if (p_step > 0) {
        while (i >= 0 && d[i] == '9') d[i--] = '0';
        if (i < 0) {
            d.insert(d.begin(), '1');
            d.pop_back();
            ++value.exponent;
        } else {
            ++d[i];
        }
    } else {
        while (i >= 0 && d[i] == '0') d[i--] = '9';
        if (i < 0) return {};  // nothing below zero digits: no such neighbour
        --d[i];
        if (d[0] == '0') {
            if (d.size() == 1) return {};
            d.erase(d.begin());
            d.push_back('9');
            --value.exponent;
        }
    }
    return value;
}

std::string ScientificText(const DecimalDigits& value) {
    std::string text(1, value.digits[0]);
    if (value.digits.size() > 1) {
        text.push_back('.');
        text.append(value.digits, 1);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", value.exponent < 0 ? '-' : '+',
                  value.exponent < 0 ? -value.exponent : value.exponent);
    return text + exponent;
}

// A whole number in fixed notation is written as its exact value ("67108872", not the shortest
// digits padded with zeros), as the standard form does; it has as many digits either way.
std::string FixedText(const DecimalDigits& value, double p_magnitude) {
    const int count = static_cast<int>(value.digits.size());
    if (value.exponent < 0) return "0." + std::string(-value.exponent - 1, '0') + value.digits;
    if (value.exponent >= count - 1) {
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", p_magnitude);
        return text;
    }
    return value.digits.substr(0, value.exponent + 1) + "." + value.digits.substr(value.exponent + 1);
}

template <class F>
bool ReadsBackAs(const DecimalDigits& candidate, F value) {
    if (candidate.digits.empty()) return false;
    const std::string text = ScientificText(candidate);
    return ReadBackFloatText<F>(text.c_str()) == value;
}

template <class F>
std::string ShortestText(F value) {
    const bool negative = value < 0;
    const F magnitude = negative ? -value : value;
    DecimalDigits shortest;
    // printf rounds correctly, so the p-digit candidate is the nearest p-digit decimal. Where the
    // value sits on a power of two its round-trip interval is lopsided, and a neighbour of that
    // candidate may read back when the candidate does not; the nearest of those that do wins.
    for (int precision = 1; precision <= std::numeric_limits<F>::max_digits10; ++precision) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(magnitude));
        const DecimalDigits rounded = SplitScientificText(text);
        if (ReadsBackAs(rounded, magnitude)) {
            shortest = rounded;
            break;
        }
        const DecimalDigits up = StepLastDigit(rounded, +1);
        const DecimalDigits down = StepLastDigit(rounded, -1);
        const bool upReads = ReadsBackAs(up, magnitude);
        const bool downReads = ReadsBackAs(down, magnitude);
        if (upReads || downReads) {
            shortest = upReads ? up : down;
            if (upReads && downReads) {
                const double upValue = std::strtod(ScientificText(up).c_str(), nullptr);
                const double downValue = std::strtod(ScientificText(down).c_str(), nullptr);
                const double exact = static_cast<double>(magnitude);
                if (exact - downValue < upValue - exact) shortest = down;
            }
            break;
        }
    }
    while (shortest.digits.size() > 1 && shortest.digits.back() == '0') shortest.digits.pop_back();
    const std::string fixed = FixedText(shortest, static_cast<double>(magnitude));
    const std::string scientific = ScientificText(shortest);
    return (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace

std::string ShortestRoundTripText(float value) { return ShortestText(value); }
std::string ShortestRoundTripText(double value) { return ShortestText(value); }

}  // namespace Platform
