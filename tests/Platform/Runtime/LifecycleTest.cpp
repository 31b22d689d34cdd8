/*
 * Drives objects and components through whole frames of a HeadlessApp and compares the hooks that
 * ran with the expected order. Recorder components append "label.hook" lines to a list owned by
 * the fixture, which they reach through a global pointer. Tests clear that list between steps, so
 * a comparison covers just the hooks since the last clear. The later tests leave the recorder
 * aside and check transform parenting and component lookups directly.
 */
#include <gtest/gtest.h>

#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/World.h"
#include "Support/LogCapture.h"

using namespace Platform;

namespace {

// Points at the running fixture's list between SetUp and TearDown and is null otherwise;
// components are built by AddComponent and have no other path to the fixture.
std::vector<std::string>* g_calls = nullptr;

// Overrides eight hooks so that a test can compare complete sequences: a hook that runs once too
// often fails the comparison just as a missing one does.
class Recorder : public Component {
public:
    explicit Recorder(std::string label) : _label(std::move(label)) {}

protected:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

private:
    void Record(const char* hook) {
        // The null check matters at teardown: hooks that run while the app is being destroyed find
        // no list and write nothing.
        if (g_calls) g_calls->push_back(_label + "." + hook);
    }
    std::string _label;
};

// TearDown runs before the members are destroyed, so the pointer is already null by then. The app
// is declared after the list and therefore goes first.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    std::vector<std::string> calls;
    // 50 fps: exactly one fixed step of 0.02 s per frame.
    HeadlessApp app{50.0};
};

}  // namespace

TEST_F(LifecycleTest, HooksRunInEngineOrder) {
    GameObject::Create("a")->AddComponent<Recorder>("a");
    // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the first
    // frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    calls.clear();
    app.AdvanceFrames(1);
    // The first frame has no fixed step; FixedUpdate appears from the second frame on, ahead of
    // Update.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    calls.clear();
    app.AdvanceFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeAndDeactivationDisablesChildren) {
    GameObject* parent = GameObject::Create("parent");
    // The parent is switched off before the child exists, so the component is added to an object
    // that is inactive only through its parent.
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", &parent->transform());
    child->AddComponent<Recorder>("child");
    EXPECT_TRUE(calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"child.Awake", "child.OnEnable"}));
    calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"child.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // Deactivating a parent leaves the child's own flag set, which is why switching the parent on
    // again is enough to bring the child back.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(LifecycleTest, DestructionWaitsForTheEndOfTheFrame) {
    GameObject* object = GameObject::Create("doomed");
    object->AddComponent<Recorder>("d");
    Handle<GameObject> handle(object);
    app.AdvanceFrames(1);
    // Start and the first Update are dropped here. The exact comparison below then also proves
    // that a doomed component gets no FixedUpdate, Update or LateUpdate in its last frame.
    calls.clear();
    Destroy(object);
    EXPECT_TRUE(handle);  // still alive until the frame ends
    app.AdvanceFrames(1);
    EXPECT_FALSE(handle);
    EXPECT_EQ(calls, (std::vector<std::string>{"d.OnDisable", "d.OnDestroy"}));
}

// Destroying a parent runs its OnDisable while the hierarchy is still intact, and the children to
// destroy are looked up after that callback, not before it.
TEST_F(LifecycleTest, DestroyCallbacksStillReachTheChildrenAndMayMoveThem) {
    struct Keeper : Component {
        Transform* child = nullptr;
        Transform* refuge = nullptr;
        bool childAliveInOnDisable = false;
        void OnDisable() override {
            childAliveInOnDisable = Handle<Transform>(child).get() != nullptr;
            child->SetParent(refuge, false);  // rescues the child before the parent goes
        }
    };
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    GameObject* refuge = GameObject::Create("refuge");
    auto* keeper = parent->AddComponent<Keeper>();
    // Both pointers must be set before Destroy, since OnDisable dereferences the child without a
    // check.
    keeper->child = &child->transform();
    keeper->refuge = &refuge->transform();
    // The probe keeps its own flag: the child outlives this body (the fixture's app destroys it),
    // so a pointer to a local here would be written after the local is gone.
    struct Probe : Component {
        bool disabled = false;
        void OnDisable() override { disabled = true; }
    };
    auto* probe = child->AddComponent<Probe>();
    Destroy(parent);
    app.AdvanceFrames(1);
    EXPECT_EQ(World::Get().Find("parent"), nullptr);
    // The child was moved out before it was reached, so it lives on under its refuge.
    ASSERT_NE(World::Get().Find("child"), nullptr);
    EXPECT_EQ(World::Get().Find("child")->transform().parent(), &refuge->transform());
    // The refuge is active as well, so the move does not change the child's active state and gives
    // no reason for an OnDisable.
    EXPECT_FALSE(probe->disabled);
}

TEST_F(LifecycleTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("update failed"); }
    };
    LogCapture log;
    GameObject::Create("t")->AddComponent<Thrower>();
    // Added after the thrower, so its Update shows that the exception did not end the pass over
    // the components.
    GameObject::Create("r")->AddComponent<Recorder>("r");
    app.AdvanceFrames(1);
    EXPECT_TRUE(log.Contains(LogType::Exception, "update failed"));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "r.Update"), calls.end());
}

TEST_F(LifecycleTest, SceneLoadKeepsPersistentObjectsAndReplacesTheRest) {
    int builds = 0;
    // The builder runs once per load and fills the scene from code; it captures the counter by
    // reference, so the counter has to outlive the loads.
    SceneManager::Register("Level", [&] {
        ++builds;
        GameObject::Create("scene object")->AddComponent<Recorder>("scene");
    });
    GameObject* keeper = GameObject::Create("manager");
    keeper->AddComponent<Recorder>("keeper");
    DontDestroyOnLoad(keeper);
    SceneManager::LoadScene("Level");
    app.AdvanceFrames(1);
    // A handle follows this one object. The name alone would not do, because the second load
    // creates another object called the same.
    Handle<GameObject> first(World::Get().Find("scene object"));
    ASSERT_TRUE(first);
    // Forgets the first load, so an OnDestroy found below belongs to the second one.
    calls.clear();
    SceneManager::LoadScene("Level");
    app.AdvanceFrames(1);
    EXPECT_FALSE(first);
    EXPECT_EQ(builds, 2);
    EXPECT_NE(World::Get().Find("manager"), nullptr);
    EXPECT_NE(World::Get().Find("scene object"), nullptr);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "scene.OnDestroy"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "keeper.OnDestroy"), calls.end());
}

TEST(Transform, ParentingWithAndWithoutKeepingWorldPlacement) {
    HeadlessApp app;
    Transform& parent = GameObject::Create("p")->transform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotationZ(90);
    parent.SetLocalScale({2, 2, 1});
    Transform& child = GameObject::Create("c")->transform();
    child.SetLocalPosition({1, 0, 0});
    // Keeping the world placement means solving for the local one: from (10,0) to (1,0) is (-9,0),
    // turned back by 90 degrees (0,9), halved (0,4.5), with a local rotation of -90.
    child.SetParent(&parent, true);
    EXPECT_NEAR(child.position().x, 1, 1e-5);
    EXPECT_NEAR(child.position().y, 0, 1e-5);
    EXPECT_NEAR(child.rotationZ(), 0, 1e-5);
    Transform& other = GameObject::Create("o")->transform();
    other.SetLocalPosition({1, 0, 0});
    // Here the local (1,0) stays as it is and the world position changes: the parent's (10,0) plus
    // (0,2) is (10,2).
    other.SetParent(&parent, false);
    EXPECT_NEAR(other.position().x, 10, 1e-5);  // (1,0) rotated 90 and doubled: (0,2)
    EXPECT_NEAR(other.position().y, 2, 1e-5);
    // A transform's own world position is the origin of its local space, whatever its parents do,
    // so the round trip must give zero.
    const Vec3 back = other.InverseTransformPoint(other.position());
    EXPECT_NEAR(back.x, 0, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);
}

namespace {
// Derived exists so that one component can answer two lookups, by its own type and by its base.
class Base : public Component {};
class Derived : public Base {};
class Other : public Component {};
}  // namespace

// Lookups are kept between frames: every answer, a miss included, follows the components added
// and destroyed since.
TEST(GameObjectLookups, KeptAnswersFollowComponentsAddedAndDestroyed) {
    HeadlessApp app(50.0);
    GameObject* object = GameObject::Create("Object");
    // Asked before any component is added, so that there is a miss to keep and later to correct.
    EXPECT_EQ(object->GetComponent<Base>(), nullptr);
    EXPECT_EQ(object->GetComponent<Other>(), nullptr);
    auto* derived = object->AddComponent<Derived>();
    EXPECT_EQ(object->GetComponent<Base>(), derived) << "a kept miss is forgotten when a component comes";
    EXPECT_EQ(object->GetComponent<Derived>(), derived);
    EXPECT_EQ(object->GetComponent<Other>(), nullptr);
    auto* other = object->AddComponent<Other>();
    EXPECT_EQ(object->GetComponent<Other>(), other);

    // Two components now match Base. The earlier one answers until it is destroyed, then the
    // lookup has to move on to this one.
    auto* second = object->AddComponent<Base>();
    Destroy(derived);
    EXPECT_EQ(object->GetComponent<Base>(), second) << "a component being destroyed is no longer found";
    EXPECT_EQ(object->GetComponent<Derived>(), nullptr);
    app.AdvanceFrames(1);
    // Asked again once the frame has really removed the first component, since an answer can go
    // stale at that point too.
    EXPECT_EQ(object->GetComponent<Base>(), second);
    Destroy(second);
    app.AdvanceFrames(1);
    EXPECT_EQ(object->GetComponent<Base>(), nullptr);
    EXPECT_EQ(object->GetComponent<Other>(), other);
}
