/*
 * Checks that bad JSON text comes back as an empty result, that keys keep insertion order, and
 * that JsonRecordReader remembers type errors.
 */
#include <gtest/gtest.h>

#include "Platform/Core/Json.h"

using namespace Platform;

TEST(Json, TextThatDoesNotParseIsAReportedFailure) {
    std::string error;
    EXPECT_FALSE(ParseJson("{\"a\":", &error).has_value());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ParseJson("").has_value());
    EXPECT_FALSE(ParseJson("\xff\xfe garbage").has_value());
}

TEST(Json, RecordsKeepDeclarationOrderAndDumpCompact) {
    Json record;
    record["zeta"] = 1;
    record["alpha"] = Json::array({1, 2});
    EXPECT_EQ(DumpJson(record), R"({"zeta":1,"alpha":[1,2]})");
}

TEST(Json, RecordReaderDefaultsMissingKeysAndFlagsWrongTypes) {
    const Json record = *ParseJson(R"({"level":3,"unknown":"x","flag":true})");
    JsonRecordReader reader(record);
    EXPECT_EQ(reader.Int("level"), 3);
    EXPECT_EQ(reader.Int("missing"), 0);
    EXPECT_TRUE(reader.Bool("flag"));
    EXPECT_FALSE(reader.Bool("nothing"));
    EXPECT_TRUE(reader.Array("list").empty());
    EXPECT_TRUE(reader.Ok());
    // A key that is absent gives a default and leaves Ok true. A key of the wrong type also gives
    // a default, 0 here, but turns Ok false, so callers can check once after reading.
    EXPECT_EQ(reader.Int("flag"), 0);
    EXPECT_FALSE(reader.Ok());

    const Json notAnObject = Json::array();
    EXPECT_FALSE(JsonRecordReader(notAnObject).Ok());
}
