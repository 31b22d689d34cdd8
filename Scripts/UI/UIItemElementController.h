// One item button of the game screen (restart, undo, extra flask): its click, its amount label and
// its wait for a rewarded ad.
//
// The restart button acts at once; the undo and extra-flask buttons act only while a rewarded ad
// is ready, whatever their stock (with stock left the item is used, with none the ad is shown).
// With no ad ready the button shows its loading icon, stops taking taps and checks once a second
// for up to five seconds; when an ad turns up, or the time is over, it returns to normal and the
// player taps again. The wait never presses the button itself. A wait that ends without an ad
// raises onAdWaitGaveUp, so that the player is told why nothing happened.
#pragma once

#include <string>

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Routine.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/GameManager.h"

class MultiTargetButton;
namespace Platform {
class GameObject;
namespace UI {
class Label;
}
}  // namespace Platform

class UIItemElementController : public Platform::Component {
public:
    static constexpr int MAX_AD_WAIT_SECONDS = 5;
    static constexpr const char* NO_ITEMS_LABEL = "AD";

    // Raised when a button's wait for an ad ended without one.
    static inline Platform::Event<> onAdWaitGaveUp;

    // Scene data.
    E_ItemButtonType buttonType = E_ItemButtonType::none;
    Platform::Handle<Platform::UI::Label> itemAmountLabel;
    // The object holding the LoadingIcon; the restart button has none.
    Platform::Handle<Platform::GameObject> waitingForAdLoadingIcon;
    Platform::Handle<MultiTargetButton> button;

    Platform::RoutineHandle _waitForAddCoroutine;
    int _noAdTimer = 0;

    void ItemButtonClicked();
    void ToggleLoadingStatus(bool p_showLoader);
    void UpdateItemAmountLabel(int p_amount);
    void WaitForAdd();
    bool IsWaitingForAd() const { return _waitForAddCoroutine.IsRunning(); }

    // The text an amount label shows: the amount, or "AD" on an item button with none left.
    static std::string AmountText(E_ItemButtonType p_type, int p_amount);

protected:
    void OnEnable() override;

private:
    Platform::Routine C_WaitForAdd();
};
