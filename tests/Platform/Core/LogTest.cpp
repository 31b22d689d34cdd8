#include <gtest/gtest.h>

#include <thread>

#include "Platform/Core/Log.h"

using namespace Platform;

TEST(Log, ExceptionsOnlyFilterPassesExceptionsAlone) {
    LogCapture log;
    Log::SetFilter(LogFilter::ExceptionsOnly);
    Log::Info("info");
    Log::Error("<color=red>error</color>");
    Log::Exception("exception");
    Log::SetFilter(LogFilter::Everything);
    Log::Error("<color=red>after</color>");
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].text, "exception");
    EXPECT_EQ(log.Entries()[1].text, "<color=red>after</color>");  // markup is part of the text
}

TEST(Log, SafeFromManyThreads) {
    LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) Log::Warning("line");
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(log.Count(LogType::Warning), 1600u);
}
