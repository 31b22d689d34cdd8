#include "Scripts/UI/TabletCanvasScallerModifier.h"

float TabletCanvasScallerModifier::MatchFor(Platform::Vec2 p_screenSize) {
    aspectRatio = p_screenSize.y > 0 ? p_screenSize.x / p_screenSize.y : 0;
    return aspectRatio > NOKIA_2_ASPECT_RATIO ? matchForTablet : matchForMobile;
}
