// A push button whose state change tints several images and dims several texts together: the
// targets and the press effect live in the MultiTargetButtonConfigs on the same object. The
// state's colour comes from the button's colour set as it stands (its multiplier is not applied),
// and the button's own single target graphic is tinted only when it is in the list. With the
// transition set to none, or no configs, a state change does nothing.
#pragma once

#include "Platform/Runtime/Object.h"
#include "Platform/UI/Button.h"

class MultiTargetButtonConfigs;

class MultiTargetButton : public Platform::UI::Button {
public:
    Platform::Handle<MultiTargetButtonConfigs> targetConfigs;

    static constexpr float DISABLED_TEXT_ALPHA = 0.6f;

protected:
    void Awake() override;
    void DoStateTransition(Platform::UI::SelectionState p_state, bool p_instant) override;
};
