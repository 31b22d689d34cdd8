// The player's backend credentials ("Data/player_credentials.drux"): any bytes in the file, loaded
// by the data manager as at boot. Contract checked beyond "no crash":
// - an accepted record gives exactly the file's user id and token, registered when the token is
//   not empty, and it reads back unchanged after being saved (owner-only file);
// - a refused file gives empty credentials (the next start-up registers anew) and its bytes are
//   kept aside ("player_credentials.drux.corrupt") unchanged: it may be the player's only copy;
// - no log line carries the access token.
#include <sys/stat.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/Core/TextEncoding.h"
#include "Platform/Runtime/GameObject.h"
#include "Scripts/Data/DataManager.h"
#include "Support/LogCapture.h"

namespace {
FuzzSupport::ScratchDataDirectory* g_directory = nullptr;
DataManager* g_manager = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::Context();
    g_directory = new FuzzSupport::ScratchDataDirectory();
    FuzzSupport::App();
    g_manager = Platform::GameObject::Create("DataManager")->AddComponent<DataManager>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzSupport::AsText(data, size);
    const auto file = g_directory->PlaceInputFile("Data/player_credentials.drux", bytes);
    const std::string text = Platform::DecodeText(std::string(bytes));
    const std::optional<PlayerCredentials> parsed = PlayerCredentials::FromJsonString(text);

    Platform::LogCapture log;
    FUZZ_CHECK(FuzzSupport::RunToEnd(g_manager->LoadPlayerDataAsync()), "the credentials load within a few frames");
    if (!parsed) {
        FUZZ_CHECK(g_manager->UserId().empty() && g_manager->AccessToken().empty() && !g_manager->IsPlayerRegistered(),
                   "a refused file gives empty credentials");
        if (!text.empty()) {
            const auto kept = Platform::ReadWholeFile(g_directory->Path() / "Data" / "player_credentials.drux.corrupt");
            FUZZ_CHECK(kept && *kept == bytes, "the refused bytes are kept aside unchanged");
        }
        return 0;
    }
    FUZZ_CHECK(g_manager->UserId() == parsed->user_id && g_manager->AccessToken() == parsed->access_token,
               "the loaded credentials are the file's");
    FUZZ_CHECK(g_manager->IsPlayerRegistered() == !parsed->access_token.empty(), "registered when the token is not empty");

    g_manager->SavePlayerCredentials(parsed->user_id, parsed->access_token);
    struct stat status {};
    FUZZ_CHECK(::stat(file.c_str(), &status) == 0 && (status.st_mode & 077) == 0, "the credentials file is the owner's only");
    FUZZ_CHECK(FuzzSupport::RunToEnd(g_manager->LoadPlayerDataAsync()), "saved credentials load");
    FUZZ_CHECK(g_manager->UserId() == parsed->user_id && g_manager->AccessToken() == parsed->access_token,
               "accepted credentials read back unchanged after saving");

    // A token long enough to be told apart from the rest of a line must appear in none of them,
    // except where it happens to spell part of a line's fixed text (a path, a tag, a word): a line
    // that reads the same in a run whose token is another string of the same length leaks nothing.
    const std::string& token = parsed->access_token;
    if (token.size() >= 8 && parsed->user_id.find(token) == std::string::npos) {
        const std::vector<Platform::LogEntry> entries = log.Entries();
        const std::string other(token.size(), token.front() == 'Z' ? 'Y' : 'Z');
        g_manager->SavePlayerCredentials(parsed->user_id, other);
        Platform::LogCapture otherLog(/*silenceStderr=*/false);
        FUZZ_CHECK(FuzzSupport::RunToEnd(g_manager->LoadPlayerDataAsync()), "saved credentials load");
        g_manager->SavePlayerCredentials(parsed->user_id, other);
        FUZZ_CHECK(FuzzSupport::RunToEnd(g_manager->LoadPlayerDataAsync()), "saved credentials load");
        std::set<std::string> fixedLines;
        for (const Platform::LogEntry& entry : otherLog.Entries()) fixedLines.insert(entry.text);
        for (const Platform::LogEntry& entry : entries) {
            FUZZ_CHECK(entry.text.find(token) == std::string::npos || fixedLines.contains(entry.text),
                       "no log line carries the access token");
        }
    }
    return 0;
}
