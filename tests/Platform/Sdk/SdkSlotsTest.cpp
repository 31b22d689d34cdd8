// The SDK facades' slots live in the runtime context: what main or a test installs before its
// application exists is seen by the application's nested context; what a nested context installs
// or makes by default on first use dies with it, and the one below answers again. A worker that
// asks while its implementation's context is ending never gets the dying implementation.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Sdk/AnalyticsSdk.h"
#include "Platform/Sdk/AndroidRuntime.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {
// A runtime that says when it dies and, like an SDK joining its worker on destruction, lets a
// thread ask for the installed runtime from inside its destructor.
class ProbeRuntime final : public AndroidRuntime {
public:
    explicit ProbeRuntime(bool* p_destroyed, AndroidRuntime** p_seenByWorkerAtDestruction = nullptr)
        : _destroyed(p_destroyed), _seenByWorker(p_seenByWorkerAtDestruction) {}
    ~ProbeRuntime() override {
        if (_seenByWorker) std::thread([this] { *_seenByWorker = &AndroidRuntime::Instance(); }).join();
        *_destroyed = true;
    }
    JavaObject FindClass(std::string_view) override { return {}; }
    JavaValue GetStaticField(const JavaObject&, std::string_view) override { return {}; }
    JavaValue CallStaticMethod(const JavaObject&, std::string_view, const std::vector<JavaValue>&) override { return {}; }
    JavaValue CallMethod(const JavaObject&, std::string_view, const std::vector<JavaValue>&) override { return {}; }

private:
    bool* _destroyed;
    AndroidRuntime** _seenByWorker;
};
}  // namespace

TEST(SdkSlots, InstalledBelowIsSeenInANestedContextAndWhatTheNestedOneInstallsDiesWithIt) {
    bool belowDestroyed = false;
    bool aboveDestroyed = false;
    // The runtime installed below dies with this context, while the flag it sets still lives.
    RuntimeContext outer;
    auto below = std::make_unique<ProbeRuntime>(&belowDestroyed);
    AndroidRuntime* belowRuntime = below.get();
    AndroidRuntime::Install(std::move(below));
    {
        HeadlessApp app;
        EXPECT_EQ(&AndroidRuntime::Instance(), belowRuntime) << "the app's context has none of its own";
        auto above = std::make_unique<ProbeRuntime>(&aboveDestroyed);
        AndroidRuntime* aboveRuntime = above.get();
        AndroidRuntime::Install(std::move(above));
        EXPECT_EQ(&AndroidRuntime::Instance(), aboveRuntime);
    }
    EXPECT_TRUE(aboveDestroyed) << "destroyed with the context it was installed into";
    EXPECT_FALSE(belowDestroyed);
    EXPECT_EQ(&AndroidRuntime::Instance(), belowRuntime);
}

TEST(SdkSlots, ADefaultMadeOnFirstUseBelongsToTheContextThatAskedForIt) {
    TestSupport::ScopedDataDirectory dir;
    {
        RuntimeContext nested;
        AnalyticsSdk::Instance().InitializeDefaultApp();
        EXPECT_TRUE(AnalyticsSdk::Instance().DefaultAppInitialized());
    }
    EXPECT_FALSE(AnalyticsSdk::Instance().DefaultAppInitialized())
        << "the nested context's default died with it; this context makes its own";
}

TEST(SdkSlots, AWorkerAskingWhileItsContextEndsGetsTheEnclosingImplementationNotTheDyingOne) {
    bool belowDestroyed = false;
    bool aboveDestroyed = false;
    // The runtime installed below dies with this context, while the flag it sets still lives.
    RuntimeContext outer;
    auto below = std::make_unique<ProbeRuntime>(&belowDestroyed);
    AndroidRuntime* belowRuntime = below.get();
    AndroidRuntime::Install(std::move(below));
    AndroidRuntime* seenByWorker = nullptr;
    {
        RuntimeContext nested;
        AndroidRuntime::Install(std::make_unique<ProbeRuntime>(&aboveDestroyed, &seenByWorker));
    }
    ASSERT_TRUE(aboveDestroyed);
    EXPECT_EQ(seenByWorker, belowRuntime);
}
