// The real-time loop draws a frame only when something asked for one, and what is drawn asks by
// itself when it changes. So a level played in the paced loop must leave, at each point where
// the game comes to rest (after each pour, after an undo, on the result card), the very picture
// that the same play drawn every frame shows there. A change that asked for nothing leaves the
// paced picture stale, and the two differ.
//
// The ambient effects (the sky's sparks, the rising bubbles) are switched off in both runs: they
// move on at rest, and their slow redrawing would cover a missing request for the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/Random.h"
#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/Tween.h"
#include "Scripts/Art/FlaskDecor.h"
#include "Scripts/Autoplay/AutoplayDriver.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Scripts/UI/BackgroundSparkBump.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UIResultScreenController.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Support/OverlayGame.h"
#include "Support/SoftwareFrame.h"

using namespace Platform;
using TestSupport::OverlayGame;

namespace {

constexpr int kRestWidth = 270, kRestHeight = 480;

enum class RestPacing { EveryFrame, Paced };

struct RestFrame {
    std::string what;
    std::vector<std::uint8_t> pixels;
};

class RestFramesPlay {
public:
    explicit RestFramesPlay(RestPacing pacing) : _pacing(pacing) {
        Random::Shared().InitState(21);  // the same level and the same choices in both runs
        OverlayGame::SeedProgress(3, 9, 1);  // level 3 is past the intro tutorial
        _game.Boot();
        _game.MakeRewardedReady();  // the item buttons act only with an ad at hand
        QuietAmbientEffects();
        if (_pacing == RestPacing::Paced) {
            auto screen = std::make_unique<HeadlessPresentation>(kRestWidth, kRestHeight);
            _screen = screen.get();
            _game.app.SetBackend(std::move(screen));
            FrameDemand::Request();  // as a window's first showing does
        }
        Advance(0.5);
        Rest("the level at rest");
    }

    // Plays the level through: a pour and its undo, then the solution to the result card.
    std::vector<RestFrame> Play() {
        std::optional<std::vector<AutoplayDriver::Move>> moves = Solve();
        if (!moves || moves->empty()) {
            ADD_FAILURE() << "level 3 has no solution";
            return std::move(_frames);
        }
        const std::string start = OverlayGame::Board();
        Pour(moves->front(), "the first pour");
        UITopPanelController& top = *OverlayGame::Canvas().topBarController;
        TapAt(top.undoLevelButtonElement->GetComponent<UI::RectTransform>()->ScreenPosition());
        Advance(2.0);
        EXPECT_EQ(OverlayGame::Board(), start) << "the undo took the pour back";
        Rest("its undo");
        // The winning pour has no rest of its own: the celebration runs on into the result card.
        for (std::size_t i = 0; i + 1 < moves->size(); ++i) Pour((*moves)[i], "pour " + std::to_string(i + 1));
        Pour(moves->back(), "");
        Advance(3.5);  // the gathering and the card's entrance
        EXPECT_TRUE(OverlayGame::Canvas().resultScreen->nextLevelButtonAnimation->IsShown());
        Rest("the result card");
        if (_pacing == RestPacing::Paced) {
            EXPECT_GT(_restingFrames, 20) << "the paced loop rested between the moves";
        }
        return std::move(_frames);
    }

private:
    static std::optional<std::vector<AutoplayDriver::Move>> Solve() {
        std::vector<FlaskData> board;
        for (const auto& flask : OverlayGame::Level().flasks) board.push_back(*flask);
        return TestSupport::SolveForAutoplay(board);
    }

    // Sparks hidden with their pulse stopped, bubbles stopped and hidden.
    static void QuietAmbientEffects() {
        for (Renderer2D* renderer : Renderer2D::All()) {
            if (!renderer->GetComponent<BackgroundSparkBump>()) continue;
            Tweens::KillTarget(renderer);
            renderer->SetEnabled(false);
        }
        for (const Handle<Flask>& flask : LevelController::Instance->levelFlasks) {
            if (!flask) continue;
            for (FlaskBubbles* bubbles : flask->gameObject().GetComponentsInChildren<FlaskBubbles>(true)) {
                bubbles->SetEnabled(false);
                for (const Handle<SpriteRenderer>& bubble : bubbles->bubbles)
                    if (bubble) bubble->SetEnabled(false);
            }
        }
    }

    void Advance(double seconds) {
        if (_pacing == RestPacing::EveryFrame) {
            _game.app.AdvanceSeconds(seconds);
            return;
        }
        const double end = _now + seconds;
        while (_now < end) {
            const double ran = _now;
            _now = _game.app.RunPacedFrame(_now);
            // A frame that asked for nothing runs the next one an idle period later.
            if (_now - ran > 1.5 / _game.app.framesPerSecond()) ++_restingFrames;
        }
    }

    void TapAt(Vec2 screenPoint) {
        Input::SimulateTap(screenPoint);
        Advance(0.2);
    }

    void Pour(const AutoplayDriver::Move& move, const std::string& what) {
        for (int flask : {move.from, move.to}) {
            const std::optional<Vec2> point = LevelController::Instance->ScreenPointOfFlask(flask);
            ASSERT_TRUE(point) << what;
            TapAt(*point);
        }
        Advance(2.5);
        if (!what.empty()) Rest(what);
    }

    // Every frame: the frame drawn now. Paced: the last frame the loop chose to draw.
    void Rest(const std::string& what) {
        RestFrame frame{what, {}};
        if (_pacing == RestPacing::EveryFrame) {
            DrawSoftwareFrame(_game.app, kRestWidth, kRestHeight, "rest-" + std::to_string(_frames.size()) + "-every-frame", &frame.pixels);
        } else {
            EXPECT_TRUE(_screen->renderer()->ReadPixels(frame.pixels)) << what;
            if (const char* out = std::getenv("DECANT_FRAMES_DIR")) {
                _screen->SavePng(std::filesystem::path(out) / ("rest-" + std::to_string(_frames.size()) + "-paced.png"));
            }
        }
        _frames.push_back(std::move(frame));
    }

    RestPacing _pacing;
    OverlayGame _game{kRestWidth, kRestHeight};
    HeadlessPresentation* _screen = nullptr;
    double _now = 0;
    int _restingFrames = 0;
    std::vector<RestFrame> _frames;
};

// How many pixels differ, and where the first one is (for the failure message).
std::string CompareRestFrames(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual) {
    if (expected.size() != actual.size()) return "sizes differ";
    int differing = 0;
    std::size_t first = 0;
    // A shape drawn from the renderer's texture cache may differ by its rounding (two levels a
    // channel) from the same shape drawn afresh, and which frames hit the cache depends on how many
    // were drawn; a frame that was never redrawn differs by far more.
    constexpr int kCacheRounding = 2;
    for (std::size_t i = 0; i < expected.size(); i += 4) {
        const bool same = std::equal(expected.begin() + i, expected.begin() + i + 4, actual.begin() + i,
                                     [](std::uint8_t a, std::uint8_t b) { return std::abs(a - b) <= kCacheRounding; });
        if (same) continue;
        if (differing++ == 0) first = i / 4;
    }
    if (differing == 0) return "";
    return std::to_string(differing) + " pixels differ, the first at (" + std::to_string(first % kRestWidth) + ", " +
           std::to_string(first / kRestWidth) + ")";
}

}  // namespace

TEST(PacedRestFrames, ThePacedLoopShowsAtEachRestWhatDrawingEveryFrameShows) {
    const std::vector<RestFrame> everyFrame = RestFramesPlay(RestPacing::EveryFrame).Play();
    const std::vector<RestFrame> paced = RestFramesPlay(RestPacing::Paced).Play();
    ASSERT_EQ(paced.size(), everyFrame.size());
    ASSERT_GE(paced.size(), 4u);  // the level, a pour, its undo, the result card at least
    for (std::size_t i = 0; i < paced.size(); ++i) {
        EXPECT_EQ(CompareRestFrames(everyFrame[i].pixels, paced[i].pixels), "") << everyFrame[i].what;
    }
}
