/*
 * Exercises the stored player data of DataManager against real files in a scoped data directory,
 * and the address lookup of IPManager against overridden device data. Credentials travel from
 * SavePlayerCredentials through SaveLoadManager to disk, and come back when LoadPlayerDataAsync is
 * run to its end on the headless app. Tests that need a damaged or unreadable file place it on
 * disk first and then load, since the load decides whether the file is kept, moved aside or
 * accepted. Log output is captured to check both the expected messages and the absence of the
 * token.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/DeviceInfo.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Util/IPManager.h"
#include "Support/LogCapture.h"
#include "Support/RunRoutine.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {
struct DataManagerFixture : ::testing::Test {
    TestSupport::ScopedDataDirectory dir;
    // The app is declared after the directory and before the manager, so both are in place when
    // the component is created.
    HeadlessApp app{60};
    DataManager* manager = GameObject::Create("DataManager")->AddComponent<DataManager>();

    fs::path CredentialsPath() const { return dir.Path() / "Data" / "player_credentials.drux"; }
    // Writes raw bytes past SaveLoadManager, with no leading mark, so a test can plant content
    // that a regular save would not produce.
    void WriteCredentialsFile(const std::string& text) {
        fs::create_directories(dir.Path() / "Data");
        std::ofstream(CredentialsPath(), std::ios::binary) << text;
    }
};
}  // namespace

TEST_F(DataManagerFixture, FirstRunHasEmptyCredentialsAndIsNotRegistered) {
    LogCapture log;
    ASSERT_TRUE(TestSupport::RunToEnd(app, manager->LoadPlayerDataAsync()));
    EXPECT_FALSE(manager->IsPlayerRegistered());
    EXPECT_EQ(manager->UserId(), "");
    EXPECT_TRUE(log.Contains("[PlayerCredentialsSO] Cleared  :: "));
    EXPECT_TRUE(log.Contains("<color=red>[LOAD_DATA][LoadPlayerDataAsync] NO ACCESS TOKEN, EMPTY CREDENTIALS</color>"));
}

TEST_F(DataManagerFixture, SavedCredentialsAreOwnerOnlyExactAndNeverLogTheToken) {
    LogCapture log;
    manager->SavePlayerCredentials("u-42", "secret-token-xyz");
    EXPECT_TRUE(manager->IsPlayerRegistered());
    EXPECT_EQ(manager->UserId(), "u-42");
    EXPECT_EQ(manager->AccessToken(), "secret-token-xyz");
    // The token has to reach the playerCredentialsSO object as well as the manager itself.
    EXPECT_EQ(manager->playerCredentialsSO->AccessToken(), "secret-token-xyz");

    EXPECT_EQ(SaveLoadManager::LoadFile("player_credentials.drux", "Data"),
              R"({"user_id":"u-42","access_token":"secret-token-xyz"})");
    const fs::perms perms = fs::status(CredentialsPath()).permissions();
    // Masking leaves just the group and other bits: mode 0600 gives none, while 0640 would leave
    // the group read bit and fail.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_TRUE(log.Contains("[PlayerCredentials] _player_credentials_string "));

    ASSERT_TRUE(TestSupport::RunToEnd(app, manager->LoadPlayerDataAsync()));
    EXPECT_EQ(manager->playerCredentials(), PlayerCredentials("u-42", "secret-token-xyz"));
    EXPECT_TRUE(log.Contains("[LOAD_DATA][LoadPlayerDataAsync] Loaded player u-42"));
    // Runs after both the save and the load, so the messages of the two paths are searched for the
    // token.
    for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find("secret-token-xyz"), std::string::npos) << entry.text;
}

TEST_F(DataManagerFixture, UnreadableOrTokenlessFilesAreNotRegistrations) {
    struct Case { std::string text; std::string userId; bool setAside; };
    // The first text is no JSON and the second is JSON with a user id of the wrong type; both are
    // set aside. The third is well formed but has an empty token: its user id is taken over, yet
    // the player does not count as registered.
    for (const Case& c : {Case{"not json", "", true}, Case{R"({"user_id":5})", "", true},
                          Case{R"({"user_id":"u1","access_token":""})", "u1", false}}) {
        LogCapture log;
        // Drops the copy left by the case before; otherwise the third case would find the second
        // one's copy and fail.
        fs::remove(dir.Path() / "Data" / "player_credentials.drux.corrupt");
        WriteCredentialsFile(c.text);
        // From the second case on, the manager still holds the registration saved at the end of
        // the previous round, so the load also has to replace that state.
        ASSERT_TRUE(TestSupport::RunToEnd(app, manager->LoadPlayerDataAsync()));
        EXPECT_FALSE(manager->IsPlayerRegistered()) << c.text;
        EXPECT_EQ(manager->UserId(), c.userId) << c.text;
        // An unreadable file survives the registration that follows; a readable one is left in place.
        manager->SavePlayerCredentials("new", "token");
        EXPECT_EQ(fs::exists(dir.Path() / "Data" / "player_credentials.drux.corrupt"), c.setAside) << c.text;
        if (c.setAside) {
            std::ifstream kept(dir.Path() / "Data" / "player_credentials.drux.corrupt", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.text);
        }
    }
}

TEST_F(DataManagerFixture, CredentialsThatCannotBeReadAreKeptAndTheirReplacementGoesThroughTheFileLayer) {
    std::vector<std::string> failed;
    std::vector<std::string> saved;
    // The callbacks write into the local vectors by reference and record paths, which lets the
    // test count how often each event fired.
    auto onFailed = SaveLoadManager::OnSaveFailed.Add([&](const std::string& p_path, const std::string&) { failed.push_back(p_path); });
    auto onSaved = SaveLoadManager::OnSaved.Add([&](const std::string& p_path) { saved.push_back(p_path); });
    const std::string path = SaveLoadManager::GetPath("player_credentials.drux", "Data");

    // An I/O error: the file is moved aside, and the next registration is saved as usual.
    fs::create_directories(dir.Path() / "Data");
    fs::create_symlink("/proc/self/mem", CredentialsPath());
    {
        LogCapture log;
        ASSERT_TRUE(TestSupport::RunToEnd(app, manager->LoadPlayerDataAsync()));
        EXPECT_FALSE(manager->IsPlayerRegistered());
        EXPECT_TRUE(log.Contains(LogType::Error, "[LOAD_DATA][LoadPlayerDataAsync] The credentials file could not be read"));
        EXPECT_TRUE(log.Contains(LogType::Warning, "[SaveLoadManager][SetAsideUnreadableFile] Kept unreadable file " + path));
    }
    // Reading the link itself shows that the link was renamed and its target left alone.
    EXPECT_EQ(fs::read_symlink(CredentialsPath().string() + ".corrupt"), "/proc/self/mem");
    manager->SavePlayerCredentials("u-new", "token-new");
    EXPECT_EQ(saved, std::vector<std::string>{path});
    EXPECT_TRUE(failed.empty());

    // A directory in its place stays, and the registration that follows fails the way every
    // save does, so the player is told.
    fs::remove(CredentialsPath());
    // The inner directory makes the outer one non-empty, so a plain remove could not clear it out
    // of the way.
    fs::create_directories(CredentialsPath() / "inside");
    ASSERT_TRUE(TestSupport::RunToEnd(app, manager->LoadPlayerDataAsync()));
    EXPECT_FALSE(manager->IsPlayerRegistered());
    manager->SavePlayerCredentials("u-other", "token-other");
    // Exactly one entry: the earlier successful save reported no failure, and this one reports a
    // single time.
    EXPECT_EQ(failed, std::vector<std::string>{path});
    EXPECT_TRUE(manager->IsPlayerRegistered());  // valid for this run
    EXPECT_TRUE(fs::is_directory(CredentialsPath() / "inside"));
}

TEST_F(DataManagerFixture, LoadingWaitsThreeFrames) {
    const RoutineId id = Routines::Start(manager->LoadPlayerDataAsync());
    // Two frames are not enough and the third ends the routine, which pins the wait from both
    // sides.
    app.AdvanceFrames(2);
    EXPECT_TRUE(Routines::IsRunning(id));
    app.AdvanceFrames(1);
    EXPECT_FALSE(Routines::IsRunning(id));
}

TEST_F(DataManagerFixture, DeleteLocalDataRemovesProgressAndLevelStateOnly) {
    SaveLoadManager::SaveFile("{}", "playerProgress", "Data");
    manager->SavePlayerCredentials("u", "t");
    // The Data directory exists here because of the two saves; a missing file inside it is
    // tolerated, while a missing directory throws, as the next test shows.
    EXPECT_NO_THROW(manager->DeleteLocalData());  // the level state file is missing: no error
    EXPECT_FALSE(fs::exists(dir.Path() / "Data" / "playerProgress"));
    EXPECT_TRUE(fs::exists(CredentialsPath()));
}

TEST_F(DataManagerFixture, DeleteLocalDataWithoutTheDataDirectoryFailsToItsCaller) {
    EXPECT_THROW(manager->DeleteLocalData(), fs::filesystem_error);
}

TEST_F(DataManagerFixture, SaveLocalInformationWritesTheFourMembersInOrder) {
    DeviceInfo::Overrides overrides;
    overrides.deviceId = "dev-1";
    // A single loopback interface makes the stored address independent of the machine running the
    // test.
    overrides.interfaces = std::vector<NetworkInterfaceInfo>{{"lo", {{AddressFamily::IPv4, "127.0.0.1"}}}};
    DeviceInfo::SetOverrides(overrides);
    manager->SaveLocalInformation();
    const std::string text = SaveLoadManager::LoadFile("player_info.drux", "Data");
    // Date and time come from the clock, so they are checked by shape. regex_match must cover the
    // whole text, so an extra member or another order fails.
    const std::regex stored(R"(\{"ip":"127\.0\.0\.1","date":"\d{4}-\d{2}-\d{2}","time":"\d{2}:\d{2}:\d{2}","device_id":"dev-1"\})");
    EXPECT_TRUE(std::regex_match(text, stored)) << text;
}

TEST(IPManager, TheLastAddressOfTheFamilyInPlatformOrderWins) {
    DeviceInfo::Overrides overrides;
    overrides.interfaces = std::vector<NetworkInterfaceInfo>{
        {"wlan0", {{AddressFamily::IPv4, "192.168.1.20"}, {AddressFamily::IPv6, "fe80::1"}}},
        {"lo", {{AddressFamily::IPv4, "127.0.0.1"}}},
    };
    overrides.ipv6 = false;
    DeviceInfo::SetOverrides(overrides);
    // Both interfaces have an IPv4 address; the later one, from lo, replaces 192.168.1.20.
    EXPECT_EQ(IPManager::GetIP(ADDRESSFAM::IPv4), "127.0.0.1");
    // With IPv6 switched off the answer is nullopt, although wlan0 lists an IPv6 address. Further
    // down, IPv6 is on but no interface has such an address, and the answer is an empty string
    // instead.
    EXPECT_EQ(IPManager::GetIP(ADDRESSFAM::IPv6), std::nullopt);
    overrides.ipv6 = true;
    overrides.interfaces = std::vector<NetworkInterfaceInfo>{{"lo", {{AddressFamily::IPv4, "127.0.0.1"}}}};
    DeviceInfo::SetOverrides(overrides);
    EXPECT_EQ(IPManager::GetIP(ADDRESSFAM::IPv6), "");
}
