#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/Preferences.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

TEST(Preferences, RoundTripAcrossReloads) {
    TestSupport::ScopedDataDirectory dir;
    Preferences::SetString("SoftCloseTimer", "11/14/2023 22:13:20");
    Preferences::SetInt("count", 7);
    Preferences::SetFloat("banner_ad_revenue_sum", 0.125f);
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetString("SoftCloseTimer"), "11/14/2023 22:13:20");
    EXPECT_EQ(Preferences::GetInt("count"), 7);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("banner_ad_revenue_sum"), 0.125f);
    EXPECT_EQ(Preferences::GetInt("banner_ad_revenue_sum", -1), -1);  // another type reads as default
    Preferences::DeleteKey("count");
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("count"));
}

TEST(Preferences, CorruptedFileReadsAsEmpty) {
    TestSupport::ScopedDataDirectory dir;
    std::ofstream(DataDirectory::Path() / "preferences.json") << "{\"SoftCloseTimer\": {\"type\"";
    Preferences::Reload();
    LogCapture log;
    EXPECT_EQ(Preferences::GetString("SoftCloseTimer", "none"), "none");
    EXPECT_TRUE(log.Contains(LogType::Warning, "[Preferences]"));
    Preferences::SetInt("after", 1);  // writing replaces the broken file
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("after"), 1);
}

TEST(Preferences, DamagedEntriesReadAsDefaultsAndTheRestStays) {
    TestSupport::ScopedDataDirectory dir;
    std::ofstream(DataDirectory::Path() / "preferences.json")
        << R"({"":{"type":{},"value":5},"n":{"type":7,"value":1},"s":{"type":"string","value":3},)"
           R"("f":{"type":"float","value":"x"},"odd":{"type":"bool","value":true},"kept":{"type":"int","value":4}})";
    Preferences::Reload();
    LogCapture log;
    for (const std::string key : {"", "n", "s", "f", "odd"}) {
        EXPECT_NO_THROW({
            EXPECT_EQ(Preferences::GetString(key, "d"), "d") << key;
            EXPECT_EQ(Preferences::GetInt(key, -1), -1) << key;
            EXPECT_FLOAT_EQ(Preferences::GetFloat(key, 0.5f), 0.5f) << key;
        }) << key;
    }
    EXPECT_EQ(Preferences::GetInt("kept"), 4);
    EXPECT_EQ(log.Count(LogType::Warning), 5u);  // one line per damaged entry, when the file is read
    EXPECT_TRUE(log.Contains(LogType::Warning, "[Preferences] the entry \"\" is damaged"));
    Preferences::SetInt("after", 1);
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("kept"), 4);
    EXPECT_EQ(Preferences::GetInt("after"), 1);
}
