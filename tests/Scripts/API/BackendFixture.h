// A boot object with the data manager, the connection and the API manager, a headless app and a
// scripted backend over real TLS on loopback. The virtual clock waits a little real time each frame
// for the network (never more once an event is in), so answers that come arrive within the frames
// a test advances, while silent peers cost only that wait.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Core/Json.h"
#include "Platform/Core/Log.h"
#include "Platform/Net/WebSocketClient.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/Time.h"
#include "Scripts/API/APIManager.h"
#include "Scripts/API/RequestId.h"
#include "Scripts/API/WebSocketManager.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Support/ScopedDataDirectory.h"
#include "Support/ScriptedWssPeer.h"
#include "Support/TestCertificates.h"

namespace TestSupport {

// Answers the game's requests the way its backend does, unless a test scripts a name otherwise.
class ScriptedBackend {
public:
    using Script = std::function<std::vector<PeerReply>(const Platform::Json& request)>;

    // Scripts are set on the test's thread and read on the peer's: both under the lock.
    void Set(const std::string& name, Script script) {
        std::lock_guard lock(_mutex);
        _scripts[name] = std::move(script);
    }
    void Remove(const std::string& name) {
        std::lock_guard lock(_mutex);
        _scripts.erase(name);
    }

    std::string userId = "user-1";
    std::string accessToken = "tok-SECRET-123";

    std::vector<PeerReply> Answer(const std::string& text) const {
        const std::optional<Platform::Json> request = Platform::ParseJson(text);
        if (!request || !request->is_object()) return {};
        const std::string name = request->value("request", "");
        Script script;
        {
            std::lock_guard lock(_mutex);
            if (const auto scripted = _scripts.find(name); scripted != _scripts.end()) script = scripted->second;
        }
        if (script) return script(*request);
        const std::string id = request->value("request_id", "");
        if (name == "user_register") {
            return {PeerReply::Text(Platform::DumpJson(
                {{"response", "user_register"}, {"user_id", userId}, {"access_token", accessToken}}))};
        }
        if (name == "user_auth") return {PeerReply::Text(R"({"response":"user_auth","update_available":0})")};
        if (name == "user_reload") {
            return {PeerReply::Text(Platform::DumpJson({{"response", "user_reload"}, {"request_id", id}, {"country", "NL"}}))};
        }
        if (name == "hello") return {PeerReply::Text(Platform::DumpJson({{"response", "hello"}, {"request_id", id}}))};
        return {PeerReply::Text(Platform::DumpJson({{"response", "error"}, {"request_id", id}, {"error", "request_not_found"}}))};
    }

private:
    mutable std::mutex _mutex;
    std::map<std::string, Script> _scripts;
};

// The request names in the texts a peer received, in order.
inline std::vector<std::string> RequestNames(const std::vector<std::string>& received) {
    std::vector<std::string> names;
    for (const std::string& text : received) {
        const auto json = Platform::ParseJson(text);
        names.push_back(json && json->is_object() ? json->value("request", "?") : "?");
    }
    return names;
}

struct BackendFixture : ::testing::Test {
    ScopedDataDirectory dir;
    Platform::HeadlessApp app{60};
    TestCertificateAuthority ca;
    ScriptedBackend backend;  // before the peer: the peer's thread, which calls it, stops first
    ScriptedWssPeer peer{ca.IssueServerCertificate({"localhost", "127.0.0.1"})};
    Platform::GameObject* managers = nullptr;
    DataManager* data = nullptr;
    WebSocketManager* connection = nullptr;
    APIManager* api = nullptr;
    // Real time each frame may wait for the network.
    std::chrono::milliseconds networkWait{5};

    std::string savedUrl = WebSocketManager::LIVE_WSS_SERVER;
    std::string savedCaFile = WebSocketManager::CA_FILE;

    void SetUp() override {
        const auto caFile = dir.Path() / "test-ca.pem";
        ca.WriteCertificate(caFile);
        WebSocketManager::LIVE_WSS_SERVER = peer.Url();
        WebSocketManager::CA_FILE = caFile.string();
        peer.SetResponder([this](const std::string& text) { return backend.Answer(text); });
        managers = Platform::GameObject::Create("Managers");
        data = managers->AddComponent<DataManager>();
        connection = managers->AddComponent<WebSocketManager>();
        api = managers->AddComponent<APIManager>();
        app.AdvanceFrames(1);  // every component has started
    }

    void TearDown() override {
        Platform::Destroy(managers);
        app.AdvanceFrames(1);
        WebSocketManager::LIVE_WSS_SERVER = savedUrl;
        WebSocketManager::CA_FILE = savedCaFile;
    }

    void Frame() {
        app.AdvanceFrames(1);
        // A handshake takes longer than an answer, most of all on a loaded machine: while one runs
        // (and the test expects the network to answer at all) the frame waits for it longer.
        std::chrono::milliseconds wait = networkWait;
        if (wait.count() > 0 && WebSocketManager::Status() == Platform::WebSocketState::Connecting) {
            wait = std::chrono::milliseconds(100);
        }
        Platform::WebSocketClient::WaitForPendingEvents(wait);
    }

    // Advances frames until the condition holds or the virtual seconds pass; true when it held.
    template <class Condition>
    bool PumpUntil(Condition condition, double virtualSeconds = 5.0) {
        const int frames = static_cast<int>(virtualSeconds * app.framesPerSecond()) + 1;
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }
    void PumpSeconds(double virtualSeconds) {
        PumpUntil([] { return false; }, virtualSeconds);
    }

    // Runs a routine to its end on the pumped clock.
    bool Run(Platform::Routine routine, double virtualSeconds = 10.0) {
        const Platform::RoutineId id = Platform::Routines::Start(std::move(routine));
        return PumpUntil([id] { return !Platform::Routines::IsRunning(id); }, virtualSeconds);
    }

    // The boot's first steps: credentials and queue from the data directory.
    void LoadLocalState() {
        ASSERT_TRUE(Run(data->LoadPlayerDataAsync()));
        ASSERT_TRUE(Run(APIManager::LoadQueue()));
    }

    ConnectionStatus StartUp(float tolerance = 3.0f) {
        ConnectionStatus status;
        bool called = false;
        EXPECT_TRUE(Run(APIManager::InitializeAsync(
            [&](ConnectionStatus s) {
                status = s;
                called = true;
            },
            tolerance)));
        EXPECT_TRUE(called);
        return status;
    }

    std::vector<std::string> QueuedSummary() const {
        std::vector<std::string> out;
        for (const auto& r : APIManager::QueuedRequests()) {
            out.push_back(std::to_string(r->request_id) + " " + r->request + (r->is_processed ? " done" : ""));
        }
        return out;
    }
    std::string QueueFileText() const {
        return SaveLoadManager::LoadFile(APIManager::QUEUE_FILE_NAME, APIManager::QUEUE_DIRECTORY);
    }
};

}  // namespace TestSupport
