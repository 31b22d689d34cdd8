#include <gtest/gtest.h>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/Text.h"

using namespace Platform;

namespace {
enum class Fruit { apple, pear };
std::string_view EnumName(Fruit f) { return f == Fruit::apple ? "apple" : "pear"; }
}  // namespace

TEST(Text, FormatsNumberedPlaceholdersWithEngineStyleValues) {
    EXPECT_EQ(Format("{0} and {1} then {0}", 1, true), "1 and True then 1");
    EXPECT_EQ(Format("{0}|{1}|{2}", 2.0f, 0.25f, 32.0), "2|0.25|32");
    EXPECT_EQ(Format("[{0}] {1}", Fruit::pear, "x"), "[pear] x");
    EXPECT_EQ(Format("{{0}} {3}", 5), "{0} {3}");
    EXPECT_EQ(Format("{0}", false), "False");
}

TEST(Text, FloatsUseShortestRoundTripForm) {
    const std::pair<float, const char*> cases[] = {
        {2.0f, "2"}, {0.25f, "0.25"}, {-1.5f, "-1.5"}, {0.1f, "0.1"}, {26.521f, "26.521"}, {-0.0f, "0"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(ToText(value), text);
}

TEST(DateTime, FormatsAndParsesTheInvariantPattern) {
    const auto when = WallClock::from_time_t(1700000000);  // 2023-11-14 22:13:20 UTC
    EXPECT_EQ(FormatUtcTime(when, kDateTimePattern), "2023-11-14 22:13:20");
    EXPECT_EQ(FormatUtcTime(when, kInvariantPattern), "11/14/2023 22:13:20");
    EXPECT_EQ(FormatUtcTime(when, kDatePattern), "2023-11-14");
    EXPECT_EQ(FormatUtcTime(when, kTimePattern), "22:13:20");
    EXPECT_EQ(ParseInvariantUtc("11/14/2023 22:13:20"), when);
    EXPECT_FALSE(ParseInvariantUtc("2023-11-14 22:13:20").has_value());
}

// Found by fuzzing the ad revenue registry: stored dates are outside input, and one centuries
// away overflowed the clock's nanosecond arithmetic.
TEST(DateTime, RefusesInvariantTextTheClockCannotHold) {
    for (const char* text : {"12/23/2826 17:04:11", "01/01/9999 00:00:00", "01/01/-999 00:00:00", "01/01/0001 00:00:00",
                             "12/23/2026 -1:00:00", "12/23/2026 10:-5:00", "12/23/2026 10:05:-1"}) {
        EXPECT_FALSE(ParseInvariantUtc(text).has_value()) << text;
    }
    EXPECT_EQ(ParseInvariantUtc("01/01/2200 00:00:00"), WallClock::from_time_t(7258118400));
    EXPECT_EQ(ParseInvariantUtc("12/31/1969 23:59:59"), WallClock::from_time_t(-1));
}
