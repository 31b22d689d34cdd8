/*
 * Checks how AdsIdsManager obtains the advertising id through the Android bridge, and how the
 * bridge's typed calls fail. Without a runtime the manager warns and returns an empty id. With
 * RecordingRuntime installed, each bridge call is written down as a line of text, so the test can
 * compare the whole sequence. The objects that runtime hands out carry names, which lets a later
 * step show which earlier result it was given.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Sdk/AndroidRuntime.h"
#include "Scripts/sdks/AdsIdsManager.h"
#include "Support/LogCapture.h"

using namespace Platform;

namespace {
// A Java object reduced to a label, so that a recorded step can name its receiver or argument.
struct Named final : JavaObject::Reference {
    explicit Named(std::string p_name) : name(std::move(p_name)) {}
    std::string name;
};
// Gives "?" for an object without a reference or with one of another type, so a wrong object shows
// up in the recorded steps instead of crashing the test.
std::string NameOf(const JavaObject& p_object) {
    auto* named = dynamic_cast<Named*>(p_object.reference().get());
    return named ? named->name : "?";
}

// Answers the advertising-id query the way the Android runtime does, recording every step.
class RecordingRuntime final : public AndroidRuntime {
public:
    std::vector<std::string> steps;

    JavaObject FindClass(std::string_view p_name) override {
        steps.push_back("class " + std::string(p_name));
        return JavaObject(std::make_shared<Named>(std::string(p_name)));
    }
    JavaValue GetStaticField(const JavaObject& p_class, std::string_view p_field) override {
        steps.push_back("static field " + NameOf(p_class) + "." + std::string(p_field));
        return JavaObject(std::make_shared<Named>("activity"));
    }
    // Expects an object as the first argument: at(0) throws on an empty list and std::get throws
    // on a value of another type.
    JavaValue CallStaticMethod(const JavaObject& p_class, std::string_view p_method, const std::vector<JavaValue>& p_args) override {
        steps.push_back("static call " + NameOf(p_class) + "." + std::string(p_method) + "(" +
                        NameOf(std::get<JavaObject>(p_args.at(0))) + ")");
        return JavaObject(std::make_shared<Named>("info"));
    }
    JavaValue CallMethod(const JavaObject& p_object, std::string_view p_method, const std::vector<JavaValue>&) override {
        steps.push_back("call " + NameOf(p_object) + "." + std::string(p_method));
        return std::string("38400000-8cf0-11bd-b23e-10b96e40000d");
    }
};

struct AdsIdsFixture : ::testing::Test {
    HeadlessApp app{60};
    AdsIdsManager* ids = nullptr;
    void SetUp() override {
        ids = GameObject::Create("Ids")->AddComponent<AdsIdsManager>();
        app.AdvanceFrames(1);
    }
};
}  // namespace

TEST_F(AdsIdsFixture, OnTheDesktopTheIdIsEmptyWithAWarningAndEveryReadTriesAgain) {
    LogCapture log;
    EXPECT_EQ(ids->AdvertisingId(), "");
    EXPECT_TRUE(log.Contains(LogType::Warning, "[AdsIdsManager][Warning] Could not get Ad id for device: no Android runtime"));
    EXPECT_TRUE(log.Contains(LogType::Info, "[AdsIdsManager] Advertising Id: "));
    // A failed read isn't cached: the second read fails afresh and logs the second warning.
    EXPECT_EQ(ids->AdvertisingId(), "");
    EXPECT_EQ(log.Count(LogType::Warning), 2u);
}

TEST_F(AdsIdsFixture, OnAndroidTheIdComesFromTheAdvertisingIdClientWithTheActivityAndIsCached) {
    auto runtime = std::make_unique<RecordingRuntime>();
    // Taken before the move, since the unique_ptr is empty afterwards. It stays valid as long as
    // the installed runtime lives.
    RecordingRuntime& recording = *runtime;
    AndroidRuntime::Install(std::move(runtime));
    EXPECT_EQ(ids->AdvertisingId(), "38400000-8cf0-11bd-b23e-10b96e40000d");
    EXPECT_EQ(recording.steps,
              (std::vector<std::string>{
                  "class org.decant.platform.GameActivity",
                  "static field org.decant.platform.GameActivity.currentActivity",
                  "class com.google.android.gms.ads.identifier.AdvertisingIdClient",
                  "static call com.google.android.gms.ads.identifier.AdvertisingIdClient.getAdvertisingIdInfo(activity)",
                  "call info.getId",
              }));
    // A cached id needs no bridge call, so the five steps of the first read stay the only ones.
    ids->AdvertisingId();
    EXPECT_EQ(recording.steps.size(), 5u);
}

TEST(AndroidBridgeTest, AResultOfAnotherTypeIsAnErrorNotACrash) {
    AndroidRuntime::Install(std::make_unique<RecordingRuntime>());
    const JavaClass client("any.Class");
    // The runtime answers every static field with an object, so asking for a string is a type
    // mismatch.
    EXPECT_THROW(client.GetStatic<std::string>("field"), AndroidBridgeError);
    // The runtime would answer this method with a string, the very type asked for, so the error
    // here comes from the object that refers to nothing.
    EXPECT_THROW(JavaObject().Call<std::string>("getId"), AndroidBridgeError);
}
