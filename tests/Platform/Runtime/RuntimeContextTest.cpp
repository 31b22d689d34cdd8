// A runtime context owns the engine's state: a new one starts from the defaults, hides the one
// below it while it lives, and ends its objects (their OnDestroy seeing the context still whole)
// before the one below is current again, untouched.
#include <gtest/gtest.h>

#include "Platform/Graphics/Screen.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/World.h"

using namespace Platform;

namespace {
struct ContextProbe : Component {
    static inline ContextInstance<ContextProbe> Instance;
    static inline int seenScreenWidthAtDestroy = 0;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        seenScreenWidthAtDestroy = Screen::width();
        if (Instance == this) Instance = nullptr;
    }
};
}  // namespace

TEST(RuntimeContext, ANewContextStartsAnewAndTheOneBelowIsBackUntouchedWhenItEnds) {
    RuntimeContext& below = RuntimeContext::Current();
    Screen::SetSize(400, 300);
    GameObject::Create("below")->AddComponent<ContextProbe>();
    ContextProbe* belowProbe = ContextProbe::Instance;
    ASSERT_TRUE(belowProbe);
    {
        HeadlessApp app;
        EXPECT_NE(&RuntimeContext::Current(), &below);
        EXPECT_EQ(Screen::width(), 1080) << "the screen starts at its default";
        EXPECT_EQ(World::Get().ObjectCount(), 0u);
        EXPECT_FALSE(ContextProbe::Instance) << "no instance of another context is seen";
        app.AdvanceFrames(3);
        EXPECT_EQ(Time::frameCount(), 3u);
        Screen::SetSize(640, 480);
        GameObject::Create("above")->AddComponent<ContextProbe>();
        ASSERT_TRUE(ContextProbe::Instance);
        EXPECT_NE(ContextProbe::Instance.get(), belowProbe);
    }
    EXPECT_EQ(ContextProbe::seenScreenWidthAtDestroy, 640) << "OnDestroy ran with its own context whole";
    EXPECT_EQ(&RuntimeContext::Current(), &below);
    EXPECT_EQ(Screen::width(), 400);
    EXPECT_EQ(Time::frameCount(), 0u);
    EXPECT_EQ(World::Get().ObjectCount(), 1u);
    EXPECT_EQ(ContextProbe::Instance.get(), belowProbe);
}
