/*
 * Compares ShortestRoundTripText with std::to_chars over a large set of probe values, then pins
 * its layout with literal cases. The probes are built per type, so float and double are each
 * tested at their own exponent limits.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "Platform/Core/FloatText.h"

using Platform::ShortestRoundTripText;

namespace {

template <class F>
std::string StandardShortestText(F value) {
    char buffer[64];
    // Called without a format, to_chars gives the shortest text that reads back to the same value.
    // It writes no terminating zero, so the string is cut at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Powers of two and their neighbours (where the round-trip interval is lopsided), the extremes,
// subnormals, and values whose shortest form sits at the fixed/scientific boundary, plus random
// bit patterns; every one must read exactly as the standard library's shortest form.
template <class F, class Bits>
std::vector<F> FloatTextProbeValues(int p_randomCount) {
    std::vector<F> values = {F(1e20), F(1e21), F(1e-5), F(1e-4), F(123456), F(1234567), F(0.1), F(0.3),
                             F(26.521), F(100), F(1e16), F(1e17), F(0.5),
                             std::numeric_limits<F>::max(), std::numeric_limits<F>::min(),
                             std::numeric_limits<F>::denorm_min(), std::numeric_limits<F>::lowest()};
    // Starts at the smallest subnormal power: for float that is -125 - 24 = -149, and the last one
    // is 127.
    for (int e = std::numeric_limits<F>::min_exponent - std::numeric_limits<F>::digits;
         e < std::numeric_limits<F>::max_exponent; ++e) {
        const F power = std::ldexp(F(1), e);
        values.insert(values.end(), {power, std::nextafter(power, F(0)), std::nextafter(power, F(INFINITY))});
    }
    // The fixed seed makes a failure repeatable. The parameter is the total size to fill up to:
    // for float, 17 listed values and 277 * 3 = 831 around the powers leave 5152 random ones.
    std::mt19937_64 random(20261225);
    while (static_cast<int>(values.size()) < p_randomCount) {
        const F value = std::bit_cast<F>(static_cast<Bits>(random()));
        if (std::isfinite(value)) values.push_back(value);
    }
    return values;
}

}  // namespace

TEST(FloatText, MatchesTheStandardShortestFormForFloatsAndDoubles) {
    for (const float value : FloatTextProbeValues<float, std::uint32_t>(6000)) {
        ASSERT_EQ(ShortestRoundTripText(value), StandardShortestText(value)) << std::bit_cast<std::uint32_t>(value);
    }
    for (const double value : FloatTextProbeValues<double, std::uint64_t>(6000)) {
        ASSERT_EQ(ShortestRoundTripText(value), StandardShortestText(value)) << std::bit_cast<std::uint64_t>(value);
    }
}

TEST(FloatText, LaysOutFixedUnlessScientificIsShorter) {
    const std::pair<double, const char*> cases[] = {
        {100.0, "100"},       {1e20, "1e+20"},     {123456789.0, "123456789"}, {0.0001, "1e-04"},
        {0.00001, "1e-05"},   {-2.5, "-2.5"},      {1.5e-7, "1.5e-07"},        {0.0, "0"}, {1e16, "1e+16"},
        {1e300, "1e+300"},    {12345.678, "12345.678"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(ShortestRoundTripText(value), text) << text;
    EXPECT_EQ(ShortestRoundTripText(0.1f), "0.1");
    EXPECT_EQ(ShortestRoundTripText(16777216.0f), "16777216");
    // Floats are 8 apart here, so the digits 6710887 already identify the value. Padding them with
    // a zero would print a different integer, so fixed layout needs the exact digits.
    EXPECT_EQ(ShortestRoundTripText(67108872.0f), "67108872");  // exact, not "67108870"
}
