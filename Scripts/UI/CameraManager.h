// Owns the scene's dark underlay that dims the flasks behind the result screen. One instance,
// registered when it starts and kept across scene loads.
//
// The underlay's alpha is reached through the accessor pair the scene sets (its sprite's alpha).
#pragma once

#include <functional>

#include "Platform/Runtime/Component.h"

class CameraManager : public Platform::Component {
public:
    static constexpr float UNDERLAY_ALPHA = 0.5f;
    static constexpr float UNDERLAY_FADE_SECONDS = 0.5f;

    static CameraManager* Instance;

    // Scene data: result3dDarkUnderlay's alpha.
    std::function<float()> getUnderlayAlpha;
    std::function<void(float)> setUnderlayAlpha;

    // Fades the underlay to 0.5 (show) or 0 (hide) over 0.5 s.
    void Toggle3dDarkUnderlay(bool p_show);

protected:
    void Start() override;
    void OnDestroy() override;
};
