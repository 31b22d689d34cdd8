/*
 * Turns pointer events on a button into a scale effect, a click sound and an optional lock after
 * the click. Press and release share one tween id per component, so the newer half replaces the
 * older. The lock is a routine of its own and does not touch the scale.
 */
#include "Scripts/Util/MultiTargetButtonConfigs.h"

#include "Platform/Core/Text.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Tween.h"
#include "Scripts/AudioManager.h"
#include "Scripts/Util/MultiTargetButton.h"

using namespace Platform;

void MultiTargetButtonConfigs::Awake() { _buttonComponent = GetComponent<MultiTargetButton>(); }

// Looks the button up again while the handle is empty, since it may be added after this component.
// May return null, so callers check.
MultiTargetButton* MultiTargetButtonConfigs::Button() {
    if (!_buttonComponent) _buttonComponent = GetComponent<MultiTargetButton>();
    return _buttonComponent.get();
}

// The instance id keeps the effects of different buttons apart: instance 42 uses
// "42_buttonEffect", and killing that id stops no other button's tween.
std::string MultiTargetButtonConfigs::EffectTweenId() const { return Format("{0}_buttonEffect", GetInstanceID()); }

void MultiTargetButtonConfigs::PlayAnimation(bool p_state) {
    if (pressEffect == E_ButtonEffects::None) return;
    // A release cuts a press still running, and the other way round.
    const std::string id = EffectTweenId();
    Tweens::Kill(id);
    Transform& t = transform();
    if (!p_state) {
        // One release serves all effects, as each of them changes nothing but the scale.
        Tween::Scale(t, 1.0f, EFFECT_SECONDS).SetId(id);
        return;
    }
    switch (pressEffect) {
        case E_ButtonEffects::Pressed: Tween::Scale(t, 0.9f, EFFECT_SECONDS).SetId(id); break;
        case E_ButtonEffects::Bounce: Tween::Scale(t, 1.2f, EFFECT_SECONDS).SetEase(Ease::OutBounce).SetId(id); break;
        // Squashes the height to 0.6 while widening to 1.2. Both tweens carry the same id, so one
        // Kill stops the pair.
        case E_ButtonEffects::ShrinkHorizontal: {
            Transform* target = &t;
            Tween::To(
                t, [target] { return target->localScale().y; },
                [target](float y) {
                    // Reads the scale afresh at each step and writes only y; a copy taken at the
                    // start would undo what the x tween has done since.
                    const Vec3 s = target->localScale();
                    target->SetLocalScale({s.x, y, s.z});
                },
                0.6f, EFFECT_SECONDS)
                .SetEase(Ease::OutQuad)
                .SetId(id);
            Tween::To(
                t, [target] { return target->localScale().x; },
                [target](float x) {
                    const Vec3 s = target->localScale();
                    target->SetLocalScale({x, s.y, s.z});
                },
                1.2f, EFFECT_SECONDS)
                .SetEase(Ease::OutQuad)
                .SetId(id);
            break;
        }
        case E_ButtonEffects::None: break;
    }
}

void MultiTargetButtonConfigs::OnPointerDown(UI::PointerEventData&) {
    MultiTargetButton* button = Button();
    if (!button || !button->IsInteractable()) return;
    PlayAnimation(true);
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(E_SoundType::buttonClick);
}

// Does not ask whether the button is interactable: it may have been locked since the press, and
// would otherwise stay scaled.
void MultiTargetButtonConfigs::OnPointerUp(UI::PointerEventData&) { PlayAnimation(false); }

void MultiTargetButtonConfigs::OnPointerClick(UI::PointerEventData&) {
    // A time of 0 means no lock. A further click event during a lock starts its time over.
    if (disableTimeAfterClick != 0) _disableButtonHandle.StartReplacing(*this, C_DisableButtonAfterClick());
}

Routine MultiTargetButtonConfigs::C_DisableButtonAfterClick() {
    // Puts the lock off to the next frame, so the button is still interactable while the current
    // click is handled.
    co_await NextFrame();
    if (MultiTargetButton* button = Button()) button->SetInteractable(false);
    co_await WaitForSeconds(disableTimeAfterClick);
    // Fetched again after the wait, because the button may have gone in the meantime.
    if (MultiTargetButton* button = Button()) button->SetInteractable(true);
}
