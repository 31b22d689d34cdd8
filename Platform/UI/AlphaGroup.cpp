/*
 * Folds the enabled groups from an object up to its root into one effect: alphas 0.5 and 0.5 give
 * 0.25, and a single false flag decides the result.
 */
#include "Platform/UI/AlphaGroup.h"

#include "Platform/Runtime/Transform.h"

namespace Platform::UI {

AlphaGroup::Effect AlphaGroup::EffectOn(const GameObject& object) {
    Effect effect;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const AlphaGroup* group = t->gameObject().GetComponent<AlphaGroup>();
        if (!group || !group->enabled()) continue;
        effect.alpha *= group->_alpha;
        effect.interactable = effect.interactable && group->_interactable;
        effect.blocksRaycasts = effect.blocksRaycasts && group->_blocksRaycasts;
        // The ignoring group's own values are already counted; only those above it are skipped.
        if (group->_ignoreParents) break;
    }
    return effect;
}

}  // namespace Platform::UI
