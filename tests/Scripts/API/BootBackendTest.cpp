/*
 * Boots the game on a virtual clock against a local scripted peer in three ways: a peer that
 * stalls the TLS handshake, one that answers properly and one that sends garbage. The first two
 * share a fixture in which setting up adds the game manager and Boot then runs frames until the
 * game scene loads, so peer scripts and saved files must be in place before Boot. The third wires
 * up its own peer and lets an autoplay driver play through the real scenes.
 */
#include <gtest/gtest.h>

#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/SceneManager.h"
#include "Scripts/API/BackendFixture.h"
#include "Scripts/Autoplay/AutoplayDriver.h"
#include "Scripts/GameManager.h"
#include "Scripts/Scenes/BootScene.h"
#include "Support/AutoplaySolver.h"
#include "Support/LogCapture.h"

using namespace Platform;
using namespace TestSupport;

namespace {
// The boot object with the game manager beside the backend managers; "GameScene" only records
// when it loads.
struct BootBackendFixture : BackendFixture {
    std::vector<double> sceneLoads;
    double bootStart = 0;

    // The base set-up has already run its frame when the game manager is added, so no frame passes
    // with it until Boot, and bootStart marks that same virtual moment.
    void SetUp() override {
        BackendFixture::SetUp();
        SceneManager::Register("GameScene", [this] { sceneLoads.push_back(Time::timeAsDouble()); });
        bootStart = Time::timeAsDouble();
        managers->AddComponent<GameManager>()->gameEnvironmentType = E_GameEnvironmentType::Development;
    }
    // Gives up after 10 virtual seconds, 601 frames at 60 per second, and then returns false.
    bool Boot() {
        return PumpUntil([this] { return !sceneLoads.empty(); }, 10.0);
    }
};
}  // namespace

TEST_F(BootBackendFixture, WithNoBackendAnsweringTheBootWaitsTheToleranceAndPlaysOffline) {
    peer.SetAcceptMode(PeerAcceptMode::StallTls);
    // A stalled handshake stays in Connecting, where Frame would stretch any non-zero wait to 100
    // ms; over some 210 frames that is about 21 real seconds. Zero turns the waiting off.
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
    // Without this script the backend would answer "gift" with request_not_found.
    backend.Set("gift", [](const Json&) { return std::vector{PeerReply::Text(R"({"response":"skipped","request_id":"1"})")}; });
    bool connectedBeforeScene = false;
    // The flag starts false, so the check below fails if the event never comes as well as if it
    // comes after the scene load.
    EventSubscription onConnected = APIManager::OnGameGotConnected.Add([&] { connectedBeforeScene = sceneLoads.empty(); });
    ASSERT_TRUE(Boot());
    EXPECT_TRUE(connectedBeforeScene);
    // Must be an ASSERT: the next line indexes the third message.
    ASSERT_EQ(RequestNames(peer.Received()), (std::vector<std::string>{"user_register", "user_auth", "gift", "user_reload"}));
    EXPECT_EQ(peer.Received()[2], offline.RequestMessage);
    EXPECT_TRUE(APIManager::IsConnected());
    EXPECT_EQ(data->UserId(), "user-1");
    for (const auto& record : APIManager::QueuedRequests()) EXPECT_TRUE(record->is_processed) << record->request;
    // Less than the three-second tolerance, so the boot went on once answered instead of waiting
    // it out.
    EXPECT_LT(sceneLoads[0] - bootStart, 2.0);
}

// The whole game against a backend that answers every message with garbage and never closes: the
// start-up gives up at its bound and two levels are played offline.
TEST(BootBackend, TwoLevelsOfAutoplayAgainstABackendAnsweringGarbageThatNeverCloses) {
    ScopedDataDirectory dir;
    HeadlessApp app{60};
    TestCertificateAuthority ca;
    ScriptedWssPeer peer{ca.IssueServerCertificate({"localhost", "127.0.0.1"})};
    peer.SetResponder([](const std::string&) { return std::vector{PeerReply::Text("#!garbage, not JSON")}; });
    // These statics outlive the test, and no fixture restores them here.
    const std::string savedUrl = WebSocketManager::LIVE_WSS_SERVER;
    const std::string savedCaFile = WebSocketManager::CA_FILE;
    const auto caFile = dir.Path() / "test-ca.pem";
    ca.WriteCertificate(caFile);
    WebSocketManager::LIVE_WSS_SERVER = peer.Url();
    WebSocketManager::CA_FILE = caFile.string();
    LogCapture log;

    app.SetBackend(std::make_unique<HeadlessPresentation>(1080, 1920, HeadlessRenderer::Null));
    BootScene::Register();
    SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
    GameObject* object = GameObject::Create("Autoplay");
    // The driver has to survive the change from the boot scene to later ones.
    DontDestroyOnLoad(object);
    auto* driver = object->AddComponent<AutoplayDriver>();
    driver->solver = SolveForAutoplay;
    driver->levelsToPlay = 2;
    // At most 120 virtual seconds per level, 14400 frames in all.
    const int frames = 2 * 120 * app.framesPerSecond();
    for (int i = 0; i < frames && !driver->finished(); ++i) {
        app.AdvanceFrames(1);
        // While a connection lives, the frame lets the network catch up (longer during the handshake).
        if (WebSocketManager::webSocket()) {
            const bool connecting = WebSocketManager::Status() == WebSocketState::Connecting;
            WebSocketClient::WaitForPendingEvents(std::chrono::milliseconds(connecting ? 100 : 5));
        }
    }
    EXPECT_TRUE(driver->finished());
    EXPECT_FALSE(driver->failed()) << driver->failure();
    EXPECT_EQ(driver->records().size(), 2u);
    // Together these two show that the peer was reached and spoken to, so offline play did not
    // come from a failed connection.
    EXPECT_GE(peer.ConnectionsAccepted(), 1u);
    EXPECT_FALSE(peer.Received().empty());
    EXPECT_TRUE(log.Contains("No usable answer to user_register within 3 s"));
    EXPECT_FALSE(APIManager::IsConnected());

    WebSocketManager::LIVE_WSS_SERVER = savedUrl;
    WebSocketManager::CA_FILE = savedCaFile;
}
