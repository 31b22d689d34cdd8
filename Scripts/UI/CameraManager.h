// Owns the scene's dark underlay that dims the flasks behind the result screen. One instance,
// registered when it starts and kept across scene loads; each game scene hands it its underlay.
#pragma once

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"
#include "Platform/Runtime/Object.h"

namespace Platform {
class SpriteRenderer;
}

class CameraManager : public Platform::Component {
public:
    static constexpr float UNDERLAY_ALPHA = 0.5f;
    static constexpr float UNDERLAY_FADE_SECONDS = 0.5f;

    static inline Platform::ContextInstance<CameraManager> Instance;

    // Scene data: the dark sprite of the game scene in play.
    Platform::Handle<Platform::SpriteRenderer> result3dDarkUnderlay;

    // Fades the underlay to 0.5 (show) or 0 (hide) over 0.5 s; nothing without an underlay.
    void Toggle3dDarkUnderlay(bool p_show);

protected:
    void Start() override;
    void OnDestroy() override;
};
