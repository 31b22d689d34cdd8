/*
 * Lowers a worker thread's scheduling class and reads the policy back from the system, on the
 * worker and on the caller.
 */
#include "Platform/Core/BackgroundThread.h"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

TEST(BackgroundThread, ALoweredThreadRunsAtTheIdleClassAndTheCallerIsUntouched) {
#if defined(__linux__)
    int policy = -1;
    bool lowered = false;
    std::thread worker([&] {
        lowered = Platform::BackgroundThread::LowerCurrentThreadPriority();
        sched_param param{};
        pthread_getschedparam(pthread_self(), &policy, &param);
    });
    // The worker writes policy and lowered by reference, so they may be read only after this join.
    worker.join();
    EXPECT_TRUE(lowered);
    EXPECT_EQ(policy, SCHED_IDLE);
    int mine = -1;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &mine, &param);
    EXPECT_NE(mine, SCHED_IDLE) << "only the calling thread is lowered";
#else
    GTEST_SKIP() << "idle scheduling is a Linux class";
#endif
}
