#include <gtest/gtest.h>

#include "Platform/Runtime/SceneManager.h"
#include "Scripts/API/BackendFixture.h"
#include "Scripts/GameManager.h"

using namespace Platform;
using namespace TestSupport;

namespace {
// The boot object with the game manager beside the backend managers; "GameScene" only records
// when it loads.
struct BootBackendFixture : BackendFixture {
    std::vector<double> sceneLoads;
    double bootStart = 0;

    void SetUp() override {
        BackendFixture::SetUp();
        SceneManager::Register("GameScene", [this] { sceneLoads.push_back(Time::timeAsDouble()); });
        bootStart = Time::timeAsDouble();
        managers->AddComponent<GameManager>()->gameEnvironmentType = E_GameEnvironmentType::Development;
    }
    bool Boot() {
        return PumpUntil([this] { return !sceneLoads.empty(); }, 10.0);
    }
};
}  // namespace

TEST_F(BootBackendFixture, WithNoBackendAnsweringTheBootWaitsTheToleranceAndPlaysOffline) {
    peer.SetAcceptMode(PeerAcceptMode::StallTls);
    networkWait = std::chrono::milliseconds(0);
    LogCapture log;
    ASSERT_TRUE(Boot());
    // Three seconds of tolerance, then the two quarter-second SDK steps.
    EXPECT_GE(sceneLoads[0] - bootStart, 3.5);
    EXPECT_LT(sceneLoads[0] - bootStart, 4.0);
    EXPECT_FALSE(APIManager::IsConnected());
    EXPECT_TRUE(log.Contains("p_status.APIError none"));
    EXPECT_TRUE(log.Contains("<color=red>[APIManager] Requests file empty or not found</color>"));
}

TEST_F(BootBackendFixture, WithABackendTheBootRegistersAndCatchesUpBeforeTheGameScene) {
    // A request left from an offline session goes out in the replay.
    const WssRequest offline("gift", 1);
    SaveLoadManager::SaveFile(QueueRequestsContainer(RequestQueueList{std::make_shared<RequestQueueRecord>(offline.QueueRecord())})
                                  .ToJsonString(),
                              APIManager::QUEUE_FILE_NAME, APIManager::QUEUE_DIRECTORY);
    backend.Set("gift", [](const Json&) { return std::vector{PeerReply::Text(R"({"response":"skipped","request_id":"1"})")}; });
    bool connectedBeforeScene = false;
    EventSubscription onConnected = APIManager::OnGameGotConnected.Add([&] { connectedBeforeScene = sceneLoads.empty(); });
    ASSERT_TRUE(Boot());
    EXPECT_TRUE(connectedBeforeScene);
    ASSERT_EQ(RequestNames(peer.Received()), (std::vector<std::string>{"user_register", "user_auth", "gift", "user_reload"}));
    EXPECT_EQ(peer.Received()[2], offline.RequestMessage);
    EXPECT_TRUE(APIManager::IsConnected());
    EXPECT_EQ(data->UserId(), "user-1");
    for (const auto& record : APIManager::QueuedRequests()) EXPECT_TRUE(record->is_processed) << record->request;
    EXPECT_LT(sceneLoads[0] - bootStart, 2.0);
}
