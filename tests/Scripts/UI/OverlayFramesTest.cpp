// The game screen's overlay drawn by the software renderer over the real game, at a phone's, a
// tablet's and a landscape window's size: level 12 with the item buttons (the extra flask out of
// stock, its badge showing "AD"), an item button waiting for an ad with its spinner, and the
// result screen. The checks are the layout's promises: nothing of the overlay covers the flasks
// (lifted ones included), everything stands inside the window, and the pixels show what each frame
// is about: the buttons' plates and the title's letters, the spinner's disc over the button, the
// result's card and button and the gathered flasks' liquid. With DECANT_FRAMES_DIR set the
// frames are also written there as PNGs to be looked at.
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Core/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/UIParticleBurst.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/Flask.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UIResultScreenController.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Support/OverlayGame.h"
#include "Support/SoftwareFrame.h"
#include "Support/ScreenBox.h"

using namespace Platform;
using TestSupport::OverlayGame;
using TestSupport::ScreenBox;
using TestSupport::ScreenBoxOf;

namespace {

struct Size {
    int width, height;
};

// Every flask's glass from its bottom to its mouth raised as a lifted flask is, in pixels.
std::vector<ScreenBox> FlaskBoxes(float p_lift) {
    std::vector<ScreenBox> boxes;
    const Camera* camera = Camera::main();
    for (const Handle<Flask>& flask : LevelController::Instance->levelFlasks) {
        const Transform& t = flask->transform();
        const Vec3 top = camera->WorldToScreenPoint(t.TransformPoint({0.2f, p_lift, 0}));
        const Vec3 bottom = camera->WorldToScreenPoint(t.TransformPoint({-0.2f, -1.0f, 0}));
        boxes.push_back({std::min(top.x, bottom.x), bottom.y, std::max(top.x, bottom.x), top.y});
    }
    return boxes;
}

class OverlayFramesTest : public ::testing::TestWithParam<Size> {
protected:
    OverlayGame game{GetParam().width, GetParam().height};

    void Draw(const std::string& p_name) {
        DrawSoftwareFrame(game.app, GetParam().width, GetParam().height, "overlay-" + p_name, &_pixels);
    }
    Rgba8 Pixel(Vec2 p_screen) const { return FramePixelAt(_pixels, GetParam().width, GetParam().height, p_screen); }
    static std::string ToText(Rgba8 p) { return Format("({0}, {1}, {2})", int(p.r), int(p.g), int(p.b)); }

    void ExpectInsideWindow(const Component& p_element) {
        const ScreenBox box = ScreenBoxOf(p_element);
        EXPECT_GE(box.xMin, 0.0f) << p_element.name();
        EXPECT_GE(box.yMin, 0.0f) << p_element.name();
        EXPECT_LE(box.xMax, static_cast<float>(GetParam().width)) << p_element.name();
        EXPECT_LE(box.yMax, static_cast<float>(GetParam().height)) << p_element.name();
    }
    void ExpectClearOfFlasks(const Component& p_element, float p_lift) {
        const ScreenBox box = ScreenBoxOf(p_element);
        for (const ScreenBox& flask : FlaskBoxes(p_lift)) EXPECT_FALSE(box.Overlaps(flask)) << p_element.name();
    }

    // The element's plate is drawn where its rect says: near its bottom edge, under its text or
    // icon, it differs from the sky just beside it.
    void ExpectPlateDrawn(const Component& p_element) {
        const ScreenBox box = ScreenBoxOf(p_element);
        const float centre = (box.xMin + box.xMax) * 0.5f, low = box.yMin + (box.yMax - box.yMin) * 0.1f;
        const Rgba8 plate = Pixel({centre, low}), sky = Pixel({box.xMin - 24.0f, low});
        EXPECT_GT(PixelDistance(plate, sky), 0.25f) << p_element.name() << " plate " << ToText(plate) << " sky " << ToText(sky);
    }
    // How many pixels of the row through the element's middle are near white (its text).
    int WhitePixelsAcross(const Component& p_element) const {
        const ScreenBox box = ScreenBoxOf(p_element);
        const float middle = (box.yMin + box.yMax) * 0.5f;
        int white = 0;
        for (float x = box.xMin; x < box.xMax; x += 1.0f) {
            const Rgba8 p = Pixel({x, middle});
            if (std::min({p.r, p.g, p.b}) > 210) ++white;
        }
        return white;
    }

private:
    std::vector<std::uint8_t> _pixels;
};

}  // namespace

TEST_P(OverlayFramesTest, LevelTwelveShowsTheTitleAndItemButtonsClearOfTheFlasks) {
    OverlayGame::SeedProgress(12, 3, 0);
    game.Boot();
    MainGameCanvasManager& canvas = OverlayGame::Canvas();
    UITopPanelController& panel = *canvas.topBarController;
    EXPECT_EQ(panel.newFlaksLevelButtonElement->itemAmountLabel->text(), "AD");
    EXPECT_EQ(canvas.currentLevelTitleText->text(), "LEVEL 12");
    Draw("level12");
    for (const Component* element : {static_cast<const Component*>(canvas.currentLevelTitleanim.get()),
                                     static_cast<const Component*>(panel.restartLevelButtonElement.get()),
                                     static_cast<const Component*>(panel.undoLevelButtonElement.get()),
                                     static_cast<const Component*>(panel.newFlaksLevelButtonElement.get())}) {
        ExpectInsideWindow(*element);
        ExpectClearOfFlasks(*element, 0.15f);
    }
    for (const Component* button : {static_cast<const Component*>(panel.restartLevelButtonElement.get()),
                                    static_cast<const Component*>(panel.undoLevelButtonElement.get()),
                                    static_cast<const Component*>(panel.newFlaksLevelButtonElement.get())})
        ExpectPlateDrawn(*button);
    // The title's white letters cross its middle.
    const ScreenBox title = ScreenBoxOf(*canvas.currentLevelTitleanim);
    EXPECT_GT(WhitePixelsAcross(*canvas.currentLevelTitleanim), static_cast<int>((title.xMax - title.xMin) * 0.05f));
}

TEST_P(OverlayFramesTest, AButtonWaitingForAnAdShowsItsSpinner) {
    OverlayGame::SeedProgress(12, 3, 0);
    game.Boot();
    UIItemElementController& flask = *OverlayGame::Canvas().topBarController->newFlaksLevelButtonElement;
    game.Tap(flask);
    game.app.AdvanceSeconds(0.7);
    ASSERT_TRUE(flask.waitingForAdLoadingIcon->activeSelf());
    Draw("loading");
    // Low in the spinner's disc, between its arc and its edge, against the button's face below it.
    const ScreenBox disc = ScreenBoxOf(*flask.waitingForAdLoadingIcon->GetComponent<UI::RectTransform>());
    const ScreenBox button = ScreenBoxOf(flask);
    const float middle = (disc.xMin + disc.xMax) * 0.5f;
    const Rgba8 spinner = Pixel({middle, disc.yMin + (disc.yMax - disc.yMin) * 0.1f});
    const Rgba8 face = Pixel({middle, button.yMin + (button.yMax - button.yMin) * 0.06f});
    // The dark disc covers the icon: darker than even the dimmed face of the waiting button.
    const auto brightness = [](Rgba8 p) { return p.r + p.g + p.b; };
    EXPECT_LT(brightness(spinner), brightness(face) * 0.6f) << "disc " << ToText(spinner) << ", face " << ToText(face);
}

TEST_P(OverlayFramesTest, TheResultScreenFramesTheGatheredFlasks) {
    OverlayGame::SeedProgress(12, 3, 0);
    game.Boot();
    GameManager::Instance->LevelCompleted();
    game.app.AdvanceSeconds(1.7 + 0.8 + 0.3 + 0.5);
    UIResultScreenController& result = *OverlayGame::Canvas().resultScreen;
    ASSERT_TRUE(result.nextLevelButtonAnimation->IsShown());
    result.confetti->gameObject().SetActive(false);  // no flying paper on the sampled points
    Draw("result");
    const ScreenBox card = ScreenBoxOf(*result.completedLevelTitleAnimation);
    const ScreenBox button = ScreenBoxOf(*result.nextLevelButtonAnimation);
    for (const Component* element : {static_cast<const Component*>(result.completedLevelTitleAnimation.get()),
                                     static_cast<const Component*>(result.nextLevelButtonAnimation.get())}) {
        ExpectInsideWindow(*element);
        ExpectClearOfFlasks(*element, 0.0f);
        ExpectPlateDrawn(*element);
    }
    // Framed: every gathered flask stands between the card and the button, its liquid drawn.
    for (const ScreenBox& flask : FlaskBoxes(0.0f)) {
        EXPECT_LT(flask.yMax, card.yMin);
        EXPECT_GT(flask.yMin, button.yMax);
    }
    for (const Handle<Flask>& flask : LevelController::Instance->levelFlasks) {
        ASSERT_TRUE(flask);
        if (flask->flaskData->FilledAmount() == 0) continue;
        const Vec3 bottom = Camera::main()->WorldToScreenPoint(flask->pivotParentTransform->TransformPoint({0.08f, -0.8f, 0}));
        // The scene behind the card is dimmed: the part keeps its hue, not its brightness, and stays
        // more vivid than the sky (whose violet is near some liquids' hue).
        const Rgba8 drawn = Pixel(bottom.xy());
        EXPECT_GT(std::max({drawn.r, drawn.g, drawn.b}) - std::min({drawn.r, drawn.g, drawn.b}), 50) << ToText(drawn);
        EXPECT_LT(HueDistance(PixelColor(drawn), LocalDatabase::GetFillColorValue(flask->flaskData->fill[0])), 20.0f)
            << ToText(drawn) << " at " << bottom.x << ", " << bottom.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OverlayFramesTest, ::testing::Values(Size{1080, 1920}, Size{1536, 2048}, Size{1920, 1080}),
                         [](const auto& p_info) {
                             return std::to_string(p_info.param.width) + "x" + std::to_string(p_info.param.height);
                         });
