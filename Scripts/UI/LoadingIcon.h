// The spinner an item button shows while it waits for a rewarded ad: whenever its object becomes
// active the icon fades in from transparent over 0.5 s and turns clockwise, a full turn every
// 2 s, for as long as the object stays active.
#pragma once

#include <string>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"

namespace Platform::UI {
class Image;
}

class LoadingIcon : public Platform::Component {
public:
    static constexpr float FADE_SECONDS = 0.5f;
    static constexpr float TURN_SECONDS = 2.0f;

    // Scene data.
    Platform::Handle<Platform::UI::Image> iconImage;

    std::string TweenId() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
