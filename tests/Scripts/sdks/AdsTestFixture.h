// The ad manager with its neighbours (data manager, soft-close tracker, executor) on the scripted
// network, in a fresh data directory, with the analytics and attribution sinks reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Sdk/AnalyticsSdk.h"
#include "Platform/Sdk/AttributionSdk.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/SoftHardCloseManager.h"
#include "Support/AdsTestRig.h"
#include "Support/ScopedDataDirectory.h"

struct AdsFixture : ::testing::Test {
    using Thread = Platform::ScriptedAdNetwork::Thread;
    using AdFormat = Platform::AdFormat;

    TestSupport::ScopedDataDirectory dir;
    Platform::HeadlessApp app{60};
    TestSupport::AdsTestRig ads;
    DataManager* data = nullptr;
    AdsManager* manager = nullptr;

    void SetUp() override {
        Platform::GameObject* managers = Platform::GameObject::Create("Managers");
        data = managers->AddComponent<DataManager>();
        managers->AddComponent<SoftHardCloseManager>();
        manager = &ads.AddManagers(*managers);
        app.AdvanceFrames(1);
    }
    void TearDown() override { Platform::Application::NotifyPause(false); }

    Platform::ScriptedAdNetwork& network() { return ads.network(); }
    void Initialize() {
        ads.Initialize(app);
        network().ClearCalls();
    }
};
