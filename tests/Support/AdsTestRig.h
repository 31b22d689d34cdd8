// The ad manager on the scripted ad network, for tests of the ads and of what they pay for.
//
//   TestSupport::AdsTestRig ads;            // installs the network; restores the default after
//   GameObject* o = GameObject::Create("Managers");
//   ads.AddManagers(*o);                     // executor + ad manager (after any DataManager)
//   ads.Initialize(app);                     // started, initialised, first loads made
//   ads.MakeRewardedReady(app);              // the network answers the rewarded load
//   ads->ShowRewardedAd(E_RewardedAdType::undo);
//   ads.PlayRewarded(app);                   // displayed, paid, rewarded and closed
//
// Notifications arrive on the network's worker thread, as on a device, and take effect the frame
// after, through the executor.
#pragma once

#include <memory>

#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Sdk/AdMediationSdk.h"
#include "Support/ScriptedAdNetwork.h"
#include "Scripts/sdks/AdsManager.h"
#include "Scripts/sdks/EventExecutor.h"

namespace TestSupport {

class AdsTestRig {
public:
    using Thread = Platform::ScriptedAdNetwork::Thread;

    AdsTestRig() {
        auto network = std::make_unique<Platform::ScriptedAdNetwork>();
        _network = network.get();
        Platform::AdMediationSdk::Install(std::move(network));
    }
    AdsTestRig(const AdsTestRig&) = delete;
    AdsTestRig& operator=(const AdsTestRig&) = delete;

    Platform::ScriptedAdNetwork& network() { return *_network; }
    AdsManager* manager() const { return _manager; }
    AdsManager* operator->() const { return _manager; }

    AdsManager& AddManagers(Platform::GameObject& p_object) {
        if (!EventExecutor::Instance()) p_object.AddComponent<EventExecutor>();
        _manager = p_object.AddComponent<AdsManager>();
        return *_manager;
    }

    // Started and initialised, with the three first loads made (and unanswered).
    void Initialize(Platform::HeadlessApp& p_app) {
        _manager->StartManager();
        _network->AnswerInitialized();
        p_app.AdvanceFrames(4);
    }

    void MakeRewardedReady(Platform::HeadlessApp& p_app) { Answer(p_app, [this] { _network->AnswerLoaded(Platform::AdFormat::Rewarded); }); }
    void MakeInterstitialReady(Platform::HeadlessApp& p_app) {
        Answer(p_app, [this] { _network->AnswerLoaded(Platform::AdFormat::Interstitial); });
    }
    void MakeBannerReady(Platform::HeadlessApp& p_app) { Answer(p_app, [this] { _network->AnswerLoaded(Platform::AdFormat::Banner); }); }

    // After ShowRewardedAd: waits for the show, then the network pays, rewards and closes it
    // (reward first unless told otherwise).
    void PlayRewarded(Platform::HeadlessApp& p_app, bool p_rewardFirst = true, double p_revenue = 0.01) {
        p_app.AdvanceSeconds(AdsManager::SHOW_DELAY + 0.1);
        _network->AnswerRevenuePaid(Platform::AdFormat::Rewarded, p_revenue);
        if (p_rewardFirst) _network->AnswerReward();
        _network->AnswerHidden(Platform::AdFormat::Rewarded);
        if (!p_rewardFirst) _network->AnswerReward();
        p_app.AdvanceFrames(2);
    }

private:
    template <class Fn>
    void Answer(Platform::HeadlessApp& p_app, Fn p_answer) {
        p_answer();
        p_app.AdvanceFrames(2);
    }

    Platform::ScriptedAdNetwork* _network = nullptr;
    AdsManager* _manager = nullptr;
};

}  // namespace TestSupport
