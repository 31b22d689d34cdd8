/*
 * Checks an analytics SDK that writes to local files: events and consent go to one file of JSON
 * lines; crash log lines, custom keys and exceptions go to another. Each test has its own data
 * directory, calls the SDK and reads the files back, mostly while the SDK still exists, so a
 * record must be readable as soon as its call has returned. The last test lets a child process die
 * of an uncaught exception and reads the report it left in a folder that both processes can name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Sdk/LocalAnalyticsSdk.h"
#include "Support/JsonLines.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;
using TestSupport::HasMembers;
using TestSupport::ReadJsonLines;

namespace {

class LocalAnalyticsSdkTest : public ::testing::Test {
protected:
    // A context of the fixture's own: the child of a threadsafe death test runs the test afresh
    // without the test listeners, so it gets no per-test context from the test support.
    RuntimeContext context;
    // Declared after the context, so it is set up while that context exists and removed before it
    // ends.
    TestSupport::ScopedDataDirectory dir;
};

}  // namespace

TEST_F(LocalAnalyticsSdkTest, WritesUnderAnalyticsInTheDataDirectory) {
    LocalAnalyticsSdk sdk;
    EXPECT_EQ(sdk.EventsPath(), dir.Path() / "Analytics" / "events.jsonl");
    EXPECT_EQ(sdk.CrashPath(), dir.Path() / "Analytics" / "crash.jsonl");
}

TEST_F(LocalAnalyticsSdkTest, DependencyCheckAnswersOnAWorkerThread) {
    LocalAnalyticsSdk::Options options;
    options.dependencyStatus = DependencyStatus::UnavailableMissing;
    LocalAnalyticsSdk sdk(options);
    // A default id stands for no thread. The first check below therefore proves that the callback
    // ran, and the second that it ran on another thread.
    std::thread::id answeredOn;
    // Starts with a different status from the configured one, so the last check cannot pass unless
    // the callback has set it.
    DependencyStatus answer = DependencyStatus::Available;
    sdk.CheckAndFixDependenciesAsync([&](DependencyStatus status) {
        answeredOn = std::this_thread::get_id();
        answer = status;
    });
    // The callback writes to this function's locals without a lock, so they may be read, or go out
    // of scope, only after this wait.
    sdk.WaitForPendingChecks();
    EXPECT_NE(answeredOn, std::thread::id());
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(answer, DependencyStatus::UnavailableMissing);
}

TEST_F(LocalAnalyticsSdkTest, EventsAreJsonLinesWithTheirParametersInOrder) {
    LocalAnalyticsSdk sdk;
    sdk.LogEvent("ad_impression", {{"ad_platform", "AppLovin"}, {"value", 0.25}, {"count", 3}});
    sdk.LogEvent("level_end", "level_name", "10");
    // Switching collection off affects only later events: three are logged and two lines are
    // expected.
    sdk.SetAnalyticsCollectionEnabled(false);
    sdk.LogEvent("dropped", {});
    const auto lines = ReadJsonLines(sdk.EventsPath());
    ASSERT_EQ(lines.size(), 2u);
    // Stops the test if a member is missing, since the lines below index the members without
    // checking.
    ASSERT_TRUE(HasMembers(lines[0], {"/event", "/parameters"}));
    ASSERT_TRUE(HasMembers(lines[1], {"/parameters"}));
    EXPECT_EQ(lines[0]["event"], "ad_impression");
    // Comparing the text pins the order of the parameters and their types: 0.25 and 3 stay
    // numbers, while the "10" of the next line stays a string.
    EXPECT_EQ(DumpJson(lines[0]["parameters"]), R"({"ad_platform":"AppLovin","value":0.25,"count":3})");
    EXPECT_EQ(DumpJson(lines[1]["parameters"]), R"({"level_name":"10"})");
    EXPECT_TRUE(lines[0].contains("time_utc"));
}

TEST_F(LocalAnalyticsSdkTest, CrashReportingIsOffUntilEnabled) {
    LocalAnalyticsSdk sdk;
    EXPECT_FALSE(sdk.IsCrashCollectionEnabled());
    sdk.CrashLog("before");
    sdk.SetCrashCustomKey("k", "v");
    sdk.RecordException(std::runtime_error("before"));
    // While collection is off, the calls do not even create the file.
    EXPECT_FALSE(std::filesystem::exists(sdk.CrashPath()));

    sdk.SetCrashCollectionEnabled(true);
    sdk.CrashLog("line");
    sdk.SetCrashCustomKey("load_level_point", "start");
    sdk.RecordException(std::out_of_range("index 7"));
    const auto lines = ReadJsonLines(sdk.CrashPath());
    // Only the three calls made after enabling are written; the earlier ones are not kept back and
    // added later.
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_TRUE(HasMembers(lines[0], {"/kind", "/message"}));
    ASSERT_TRUE(HasMembers(lines[1], {"/kind", "/key"}));
    ASSERT_TRUE(HasMembers(lines[2], {"/kind", "/type", "/message", "/keys/load_level_point"}));
    EXPECT_EQ(lines[0]["kind"], "log");
    EXPECT_EQ(lines[0]["message"], "line");
    EXPECT_EQ(lines[1]["kind"], "custom_key");
    EXPECT_EQ(lines[1]["key"], "load_level_point");
    EXPECT_EQ(lines[2]["kind"], "exception");
    EXPECT_EQ(lines[2]["type"], "std::out_of_range");
    EXPECT_EQ(lines[2]["message"], "index 7");
    EXPECT_EQ(lines[2]["keys"]["load_level_point"], "start");  // keys travel with the report
}

TEST_F(LocalAnalyticsSdkTest, ConsentIsKeptAcrossRuns) {
    {
        // The block ends this SDK's life, so the next one can know the consent only from what was
        // stored.
        LocalAnalyticsSdk sdk;
        EXPECT_TRUE(sdk.Consent().empty());
        sdk.SetConsent({{ConsentType::AdStorage, ConsentStatus::Denied}, {ConsentType::AnalyticsStorage, ConsentStatus::Granted}});
        // Names only one type, so it has to merge with the stored consent: ad storage turns to
        // granted and analytics storage keeps its value.
        sdk.SetConsent({{ConsentType::AdStorage, ConsentStatus::Granted}});
    }
    LocalAnalyticsSdk next;
    const ConsentMap expected = {{ConsentType::AdStorage, ConsentStatus::Granted},
                                 {ConsentType::AnalyticsStorage, ConsentStatus::Granted}};
    EXPECT_EQ(next.Consent(), expected);
    const auto lines = ReadJsonLines(next.EventsPath());
    // One line for each SetConsent call; creating the second SDK adds none.
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_TRUE(HasMembers(lines[0], {"/consent"}));
    // The first line keeps the consent as it stood at that call, with ad storage still denied.
    EXPECT_EQ(DumpJson(lines[0]["consent"]), R"({"ad_storage":"denied","analytics_storage":"granted"})");
}

TEST_F(LocalAnalyticsSdkTest, FilesRotateAtTheirSizeBound) {
    LocalAnalyticsSdk::Options options;
    options.maxFileBytes = 400;
    LocalAnalyticsSdk sdk(options);
    // The event name has 25 characters, so 100 events need at least 2500 bytes. Two files of 400
    // hold at most 800, which forces several rotations and the loss of the oldest events.
    for (int i = 0; i < 100; ++i) sdk.LogEvent("event_with_a_longish_name", "index", std::to_string(i));
    const auto rotated = std::filesystem::path(sdk.EventsPath().string() + ".1");
    EXPECT_LE(std::filesystem::file_size(sdk.EventsPath()), 400u);
    EXPECT_LE(std::filesystem::file_size(rotated), 400u);
    // A single older file is kept, so the space used stays bounded.
    EXPECT_FALSE(std::filesystem::exists(sdk.EventsPath().string() + ".2"));
    const auto last = ReadJsonLines(sdk.EventsPath());
    ASSERT_FALSE(last.empty());
    ASSERT_TRUE(HasMembers(last.back(), {"/parameters/index"}));
    // The newest event is in the current file, not the rotated one, so a rotation does not lose
    // the event that caused it.
    EXPECT_EQ(last.back()["parameters"]["index"], "99");
}

namespace {

// Where the dying child of the fatal-exception test writes its report. The death test re-executes
// this binary for its child (the "threadsafe" style: a fork of this threaded process could take a
// lock another thread holds); the child runs the test again from its start, in a data directory of
// its own, so both name the folder by the test process's pid.
std::filesystem::path FatalReportFolder(pid_t p_testProcess) {
    // The test process passes getpid() and its child getppid(), which give the same number and so
    // the same path.
    return std::filesystem::temp_directory_path() / ("decant-fatal-report-" + std::to_string(p_testProcess));
}

// Runs death tests of its scope in a freshly executed child, and removes the report folder.
struct ThreadsafeDeathTest {
    // Saved by the member initialiser, which runs before the constructor's body changes the flag.
    std::string style = GTEST_FLAG_GET(death_test_style);
    std::filesystem::path folder = FatalReportFolder(::getpid());
    ThreadsafeDeathTest() {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Clears what an earlier process with the same pid may have left. The child builds this
        // object too, but from its own pid, so it does not touch the folder its parent will read.
        std::filesystem::remove_all(folder);
    }
    ~ThreadsafeDeathTest() {
        GTEST_FLAG_SET(death_test_style, style);
        std::error_code ec;
        // The overload with an error code does not throw on a file system error, which in a
        // destructor would end the process.
        std::filesystem::remove_all(folder, ec);
    }
};

}  // namespace

TEST_F(LocalAnalyticsSdkTest, AnUncaughtExceptionIsRecordedAsFatal) {
    // Has to exist before EXPECT_DEATH, which reads the style flag, and to live until the report
    // has been read, because its destructor deletes the folder.
    const ThreadsafeDeathTest death;
    // The statement runs only in the child, so its result reaches this process through the file
    // alone. It throws on a thread of its own because an exception that leaves a thread's function
    // calls std::terminate, while one thrown in the test body could be caught by GoogleTest.
    EXPECT_DEATH(
        {
            // The child dies before its fixture could remove its own data directory.
            std::filesystem::remove_all(dir.Path());
            LocalAnalyticsSdk::Options options;
            options.folder = FatalReportFolder(::getppid());
            LocalAnalyticsSdk sdk(options);
            sdk.SetCrashCollectionEnabled(true);
            sdk.SetCrashCustomKey("player_location", "level 3");
            sdk.SetReportUncaughtExceptionsAsFatal(true);
            std::thread([] { throw std::logic_error("fatal in a test"); }).join();
        },
        "");
    const auto lines = ReadJsonLines(death.folder / "crash.jsonl");
    ASSERT_FALSE(lines.empty());
    // The last line is the one to look at, since setting the custom key has already written a line
    // before the fatal report.
    ASSERT_TRUE(HasMembers(lines.back(), {"/kind", "/type", "/message", "/keys/player_location"}));
    EXPECT_EQ(lines.back()["kind"], "fatal");
    EXPECT_EQ(lines.back()["type"], "std::logic_error");
    EXPECT_EQ(lines.back()["message"], "fatal in a test");
    EXPECT_EQ(lines.back()["keys"]["player_location"], "level 3");
}
