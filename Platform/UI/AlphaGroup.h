// A group over a UI subtree: its alpha multiplies the alpha of everything below it, and it can
// make the subtree non-interactable (buttons show their disabled state) or let touches pass
// through it (blocksRaycasts off). Nested groups multiply their alphas and combine their flags,
// unless a group ignores its parents.
#pragma once

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/VisibleChange.h"

namespace Platform::UI {

class AlphaGroup final : public Component {
public:
    float alpha() const { return _alpha; }
    void SetAlpha(float alpha) { AssignVisible(*this, _alpha, alpha < 0 ? 0.0f : (alpha > 1 ? 1.0f : alpha)); }
    bool interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }
    bool ignoreParentGroups() const { return _ignoreParents; }
    void SetIgnoreParentGroups(bool ignore) { AssignVisible(*this, _ignoreParents, ignore); }

    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // What the groups on this object and its ancestors do to it.
    static Effect EffectOn(const GameObject& object);

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParents = false;
};

}  // namespace Platform::UI
