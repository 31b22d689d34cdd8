// The queue file's load when the file is there but cannot be read: its requests are kept, never
// replaced by the next save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Scripts/API/APIManager.h"
#include "Scripts/API/QueueRequestsContainer.h"
#include "Scripts/API/RequestId.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Support/LogCapture.h"
#include "Support/RunRoutine.h"
#include "Support/ScopedDataDirectory.h"

using Platform::LogCapture;
using Platform::LogType;
namespace fs = std::filesystem;

TEST(QueueFileLoad, AnUnreadableQueueIsKeptAsideAndTheNextSaveStartsAFreshFile) {
    TestSupport::ScopedDataDirectory dir;
    Platform::HeadlessApp app(60);
    const fs::path file = dir.Path() / APIManager::QUEUE_DIRECTORY / APIManager::QUEUE_FILE_NAME;
    const fs::path kept = file.string() + ".corrupt";
    auto pending = std::make_shared<RequestQueueRecord>("club_help", 7, "{\"unanswered\":true}");
    ASSERT_TRUE(SaveLoadManager::SaveFile(QueueRequestsContainer({pending}).ToJsonString(), APIManager::QUEUE_FILE_NAME,
                                          APIManager::QUEUE_DIRECTORY));
    const std::string stored = Platform::ReadWholeFile(file).value();
    // Without root a file without permissions; as root (whom permissions do not stop) a read that
    // fails with an I/O error.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        fs::remove(file);
        fs::create_symlink("/proc/self/mem", file);
    } else {
        fs::permissions(file, fs::perms::none);
    }

    LogCapture log;
    RequestId::Reset(12);
    ASSERT_TRUE(TestSupport::RunToEnd(app, APIManager::LoadQueue()));
    EXPECT_TRUE(APIManager::QueuedRequests().empty());
    EXPECT_EQ(RequestId::Peek(), 12);  // as for a file that is not a queue
    EXPECT_TRUE(log.Contains(LogType::Error, "[APIManager][LoadQueue] The requests file could not be read"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "[SaveLoadManager][SetAsideUnreadableFile] Kept unreadable file " +
                                                   SaveLoadManager::GetPath(APIManager::QUEUE_FILE_NAME, APIManager::QUEUE_DIRECTORY)));

    APIManager::EnqueueRequest(RequestQueueRecord("user_reload", 12, "{}"));
    if (asRoot) {
        EXPECT_EQ(fs::read_symlink(kept), "/proc/self/mem");
    } else {
        fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(Platform::ReadWholeFile(kept), stored);
    }
    EXPECT_NE(SaveLoadManager::LoadFile(APIManager::QUEUE_FILE_NAME, APIManager::QUEUE_DIRECTORY).find("user_reload"), std::string::npos);
    // The static queue goes back to empty for the tests that follow.
    SaveLoadManager::DeleteFile(APIManager::QUEUE_FILE_NAME, APIManager::QUEUE_DIRECTORY);
    ASSERT_TRUE(TestSupport::RunToEnd(app, APIManager::LoadQueue()));
}
