/*
 * Checks the order and content of the attribution records written to a JSON lines file. Records
 * sent before Initialize wait in a bounded queue in memory and reach the file when the SDK starts,
 * behind the initialize record.
 */
#include <gtest/gtest.h>

#include "Platform/Sdk/LocalAttributionSdk.h"
#include "Support/JsonLines.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;
using TestSupport::ReadJsonLines;

TEST(LocalAttributionSdk, RecordsSentBeforeStartAreWrittenWhenItStarts) {
    TestSupport::ScopedDataDirectory dir;
    LocalAttributionSdk sdk;
    EXPECT_EQ(sdk.EventsPath(), dir.Path() / "Attribution" / "events.jsonl");
    sdk.Event("early");
    EXPECT_FALSE(std::filesystem::exists(sdk.EventsPath()));
    // The early event is counted as pending while no file exists yet.
    EXPECT_EQ(sdk.PendingRecords(), 1u);
    sdk.LimitDataSharing(false);  // no change: nothing recorded
    sdk.Initialize();
    sdk.CustomRevenue("inter15_last24hr", "USD", 1.5);
    sdk.LimitDataSharing(true);
    sdk.AdRevenue(AttributionAdData("Applovin", "USD", 0.02).WithNetworkName("Net").WithAdUnitId("unit").WithAdType("banner"));
    const auto lines = ReadJsonLines(sdk.EventsPath());
    // The five are initialize, the queued event, the custom revenue, the change of the sharing
    // limit and the ad revenue.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["kind"], "initialize");
    EXPECT_EQ(lines[1]["kind"], "event");
    EXPECT_EQ(lines[1]["name"], "early");
    EXPECT_EQ(lines[2]["kind"], "custom_revenue");
    EXPECT_EQ(lines[2]["currency"], "USD");
    EXPECT_EQ(lines[2]["amount"], 1.5);
    // A revenue record carries the limit in force when it was sent: false here, true for the ad
    // revenue sent after the change.
    EXPECT_EQ(lines[2]["limit_data_sharing"], false);
    EXPECT_EQ(lines[3]["kind"], "limit_data_sharing");
    EXPECT_EQ(lines[4]["limit_data_sharing"], true);
    for (const char* key : {"platform", "currency", "revenue", "network_name", "ad_unit_id", "ad_type"}) {
        EXPECT_TRUE(lines[4].contains(key)) << key;
    }
    EXPECT_EQ(lines[4]["ad_type"], "banner");
}

TEST(LocalAttributionSdk, PendingRecordsAreBounded) {
    TestSupport::ScopedDataDirectory dir;
    LocalAttributionSdk sdk;
    // Ten more than fit, so e0 to e9 are pushed out.
    for (std::size_t i = 0; i < LocalAttributionSdk::kMaxPendingRecords + 10; ++i) sdk.Event("e" + std::to_string(i));
    EXPECT_EQ(sdk.PendingRecords(), LocalAttributionSdk::kMaxPendingRecords);
    sdk.Initialize();
    const auto lines = ReadJsonLines(sdk.EventsPath());
    ASSERT_EQ(lines.size(), LocalAttributionSdk::kMaxPendingRecords + 1);
    EXPECT_EQ(lines[1]["name"], "e10");  // the oldest went first
}
