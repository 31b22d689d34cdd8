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
