/*
 * Orders two dotted version texts by turning each into a list of numbers and comparing the lists
 * part by part.
 */
#include "Server/AppVersion.h"

#include <cstdint>
#include <vector>

namespace DecantServer {
namespace {

// Trailing zero parts are dropped: "1.4.0" gives {1, 4}, and an empty text gives an empty list.
std::vector<std::uint64_t> Parts(std::string_view p_text) {
    std::vector<std::uint64_t> parts;
    std::size_t start = 0;
    while (start <= p_text.size()) {
        const std::size_t dot = p_text.find('.', start);
        const std::string_view part = p_text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        std::uint64_t value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9') break;
            // Digits stop being added once the value has 13 of them, so a very long part cannot
            // overflow.
            if (value < 1'000'000'000'000ULL) value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        parts.push_back(value);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    while (!parts.empty() && parts.back() == 0) parts.pop_back();
    return parts;
}

}  // namespace

int CompareAppVersions(std::string_view p_left, std::string_view p_right) {
    const std::vector<std::uint64_t> left = Parts(p_left);
    const std::vector<std::uint64_t> right = Parts(p_right);
    const std::size_t count = left.size() > right.size() ? left.size() : right.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The shorter list is padded with 0: "1.4" against "1.4.2" compares 0 with 2 and returns
        // -1.
        const std::uint64_t l = i < left.size() ? left[i] : 0;
        const std::uint64_t r = i < right.size() ? right[i] : 0;
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}

}  // namespace DecantServer
