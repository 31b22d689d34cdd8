// Draws the colour marks of one flask: a symbol on every visible liquid part of the upright glass
// (marks rest while the glass tilts to pour), and one on the pour stream.
//
// What is visible is read from what the flask draws, not from its contents: a part shows a mark
// when its drawn colour is one of the twelve liquid colours and it is tall enough to hold one. A
// hidden part is drawn in the hidden grey, so it never shows a mark (its "?" stays alone), and a
// part being revealed shows its mark once it has its true colour. Marks appear only while the
// colour-marks setting is on, and follow the setting at once.
//
// Runs in LateUpdate after the flask's FillBehaviour (its object is built after the liquid's), so
// it sees the parts as the frame will draw them.
#pragma once

#include <vector>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"
#include "Scripts/FlaskData.h"

namespace Platform {
class SpriteRenderer;
class Transform;
}  // namespace Platform

class Flask;
class Liquid;

class ColourMarks : public Platform::Component {
public:
    // Drawing order inside the flask's sorting group: above the liquid (at most 19), below the glass.
    static constexpr int kMarkOrder = 30;

    Platform::Handle<Flask> flask;
    Platform::Handle<Platform::Transform> liquidBody;
    // One per liquid part, bottom first.
    std::vector<Platform::Handle<Platform::SpriteRenderer>> partMarks;
    Platform::Handle<Platform::SpriteRenderer> streamMark;

    // The liquid colour a drawn colour stands for; none for the hidden grey, the empty slot and
    // anything else.
    static E_FillColor ColourOf(Platform::Color p_drawn);

    // Places and shows or hides every mark for the frame about to be drawn.
    void Refresh();

protected:
    void LateUpdate() override;

private:
    void PlaceStreamMark(bool p_marksOn);
};
