/*
 * Pins the exact text that values and dates turn into, and which date texts are read back. The
 * Format and ToText cases compare whole strings, so a change in how a number, bool or enum prints
 * shows up here. The date cases work in both directions: one instant is written with four
 * patterns, then texts are read by ReadCalendarFields, which takes a pattern, and by
 * ParseInvariantUtc, which takes none. The two readers must agree on every invariant text in the
 * table.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/Text.h"

using namespace Platform;

namespace {
enum class Fruit { apple, pear };
// Format finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Fruit.
std::string_view EnumName(Fruit f) { return f == Fruit::apple ? "apple" : "pear"; }
}  // namespace

TEST(Text, FormatsNumberedPlaceholdersWithEngineStyleValues) {
    EXPECT_EQ(Format("{0} and {1} then {0}", 1, true), "1 and True then 1");
    // Whole floats and doubles print without a decimal point, so 2.0f gives "2" and 32.0 gives
    // "32".
    EXPECT_EQ(Format("{0}|{1}|{2}", 2.0f, 0.25f, 32.0), "2|0.25|32");
    EXPECT_EQ(Format("[{0}] {1}", Fruit::pear, "x"), "[pear] x");
    // Doubled braces become literal braces, and a placeholder without a matching argument stays as
    // written: with one argument, {3} is copied through.
    EXPECT_EQ(Format("{{0}} {3}", 5), "{0} {3}");
    EXPECT_EQ(Format("{0}", false), "False");
}

TEST(Text, FloatsUseShortestRoundTripForm) {
    // A float must not be widened to double before printing, or 0.1f would show digits such as
    // 0.10000000149. Negative zero loses its sign.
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
    // Equality is exact because the instant is a whole second and the pattern holds nothing finer.
    EXPECT_EQ(ParseInvariantUtc("11/14/2023 22:13:20"), when);
    EXPECT_FALSE(ParseInvariantUtc("2023-11-14 22:13:20").has_value());
}

// The one reader of stored and sent date texts (decant-server reads request_time with it too).
TEST(DateTime, ReadsOnlyRealDatesWrittenExactlyInThePattern) {
    using Fields = CalendarFields;
    // An empty optional marks a text that must be refused. A pattern without a time part leaves
    // hour, minute and second at zero.
    const struct {
        const char* text;
        std::string_view pattern;
        std::optional<Fields> fields;
    } cases[] = {
        {"12/23/2026 18:05:09", kInvariantPattern, Fields{2026, 12, 23, 18, 5, 9}},
        {"02/29/2024 23:59:59", kInvariantPattern, Fields{2024, 2, 29, 23, 59, 59}},
        {"2000-02-29 00:00:00", kDateTimePattern, Fields{2000, 2, 29, 0, 0, 0}},
        {"2026-12-23", kDatePattern, Fields{2026, 12, 23, 0, 0, 0}},
        {"02/31/2024 10:00:00", kInvariantPattern, std::nullopt},  // no 31st of February
        {"02/29/2023 10:00:00", kInvariantPattern, std::nullopt},  // not a leap year
        {"02/29/1900 10:00:00", kInvariantPattern, std::nullopt},  // nor is a century
        {"04/31/2024 10:00:00", kInvariantPattern, std::nullopt},
        {"13/01/2024 10:00:00", kInvariantPattern, std::nullopt},
        {"00/10/2024 10:00:00", kInvariantPattern, std::nullopt},
        {"12/00/2024 10:00:00", kInvariantPattern, std::nullopt},
        {"12/23/2026 24:00:00", kInvariantPattern, std::nullopt},
        {"12/23/2026 10:60:00", kInvariantPattern, std::nullopt},
        {"12/23/2026 10:00:60", kInvariantPattern, std::nullopt},
        {"1/23/2026 10:00:00", kInvariantPattern, std::nullopt},   // digits as wide as the letters
        {" 1/23/2026 10:00:00", kInvariantPattern, std::nullopt},
        {"+1/23/2026 10:00:00", kInvariantPattern, std::nullopt},
        {"12/23/2026 10:00:00x", kInvariantPattern, std::nullopt},
        {"12/23/2026 10:00", kInvariantPattern, std::nullopt},
        {"12/23/2026T10:00:00", kInvariantPattern, std::nullopt},
        {"2026-12-23 10:00:00", kInvariantPattern, std::nullopt},
        {"", kDatePattern, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadCalendarFields(c.text, c.pattern), c.fields) << c.text;
        // ParseInvariantUtc has its pattern built in, so rows with another pattern can't be put to
        // it.
        if (c.pattern == kInvariantPattern) {
            EXPECT_EQ(ParseInvariantUtc(c.text).has_value(), c.fields.has_value()) << c.text;
        }
    }
}

// Found by fuzzing the ad revenue registry: stored dates are outside input, and one centuries
// away overflowed the clock's nanosecond arithmetic.
TEST(DateTime, RefusesInvariantTextTheClockCannotHold) {
    // Signed 64-bit nanoseconds reach about 292 years either side of 1970, roughly 1677 to 2262,
    // so the years 2826, 9999 and 1 fall outside. The negative fields are exactly as wide as their
    // pattern letters, so a width check alone would let them through.
    for (const char* text : {"12/23/2826 17:04:11", "01/01/9999 00:00:00", "01/01/-999 00:00:00", "01/01/0001 00:00:00",
                             "12/23/2026 -1:00:00", "12/23/2026 10:-5:00", "12/23/2026 10:05:-1"}) {
        EXPECT_FALSE(ParseInvariantUtc(text).has_value()) << text;
    }
    // Far but still in range: 7258118400 s is about 7.26e18 ns, below the limit of about 9.22e18.
    EXPECT_EQ(ParseInvariantUtc("01/01/2200 00:00:00"), WallClock::from_time_t(7258118400));
    // One second before the epoch is a valid result of -1, so a negative time can't double as a
    // failure mark.
    EXPECT_EQ(ParseInvariantUtc("12/31/1969 23:59:59"), WallClock::from_time_t(-1));
}
