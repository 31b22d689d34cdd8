// Handles checked off the main thread while their object dies on it. Under ThreadSanitizer (the
// README's subset includes ObjectHandle*) a plain liveness token is reported as a data race.
#include "Platform/Runtime/Object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace Platform;

namespace {
struct Thing : Object {};
}  // namespace

TEST(ObjectHandle, AWorkerSeesTheObjectLiveThenNullWhileTheMainThreadDestroysIt) {
    auto thing = std::make_unique<Thing>();
    const Handle<Thing> handle(thing.get());
    std::atomic<bool> sawLive{false};
    std::atomic<bool> destroyed{false};
    std::thread worker([&] {
        // Reads until it has seen the object die; every read is either the object or null.
        for (;;) {
            Thing* seen = handle.get();
            if (seen) sawLive.store(true);
            if (!seen && destroyed.load()) return;
            std::this_thread::yield();
        }
    });
    while (!sawLive.load()) std::this_thread::yield();
    thing.reset();
    destroyed.store(true);
    worker.join();
    EXPECT_EQ(handle.get(), nullptr);
}
