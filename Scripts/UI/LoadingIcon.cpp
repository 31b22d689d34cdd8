/*
 * Starts the icon's fade and spin when enabled and kills both on disable through the one id they
 * share. The spin loops without end, so it needs that kill; the angle is set back to zero first,
 * so each showing starts from the same position.
 */
#include "Scripts/UI/LoadingIcon.h"

#include "Platform/Core/Text.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/UI/Image.h"
#include "Scripts/Data/LocalDatabase.h"

using namespace Platform;

std::string LoadingIcon::TweenId() const { return Format("{0}_LoadingIcon", gameObject().GetInstanceID()); }

void LoadingIcon::OnEnable() {
    const std::string id = TweenId();
    if (UI::Image* icon = iconImage.get()) {
        icon->SetColor(LocalDatabase::transparent);
        Tween::To(
            *icon, [icon] { return icon->color().a; }, [icon](float a) { icon->SetAlpha(a); }, 1.0f, FADE_SECONDS)
            .SetId(id);
    }
    transform().SetLocalRotationZ(0);
    Tween::LocalRotateZ(transform(), -360.0f, TURN_SECONDS).SetRelative().SetLoops(-1, LoopType::Incremental).SetId(id);
}

void LoadingIcon::OnDisable() { Tweens::Kill(TweenId()); }
