// A one-line notice over the game telling the player that progress cannot be saved, and why:
// "Progress cannot be saved: No space left on device". The game plays on unsaved (the file layer
// keeps the previous saves whole); the player must not believe that what they play is kept.
//
// It follows the file layer's save results: a failed save shows it (or updates its reason), and
// it stays while any file whose save failed has not been saved since; the next successful save of
// each such file takes it away. Each reason shown is logged once as
// "[SaveFailureNotice] Progress cannot be saved: <reason>". The notice lives on a small canvas of
// its own, kept across scene loads and drawn above every other canvas, and never takes a touch.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"

namespace Platform {
class GameObject;
namespace UI {
class Label;
}
}  // namespace Platform

class SaveFailureNotice : public Platform::Component {
public:
    static constexpr std::string_view TEXT_PREFIX = "Progress cannot be saved: ";
    static constexpr int SORTING_ORDER = 1000;

    // Scene data: the line's holder (shown and hidden) and its label; either may be destroyed
    // before the notice (a scene torn down around it), which then shows nothing.
    Platform::Handle<Platform::GameObject> holder;
    Platform::Handle<Platform::UI::Label> label;

    bool IsShown() const;
    const std::string& Text() const { return _text; }

    // The part of a save failure's reason the player can read: the system's message that ends it
    // ("cannot write /x/.y.tmp: No space left on device" gives "No space left on device").
    static std::string ShortReason(std::string_view p_reason);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SaveFailed(const std::string& p_path, const std::string& p_reason);
    void Saved(const std::string& p_path);
    void Show(const std::string& p_text);

    std::set<std::string> _failingPaths;
    std::string _text;
    std::string _lastLogged;
    Platform::EventSubscription _failed;
    Platform::EventSubscription _saved;
};

// Builds the notice on its own canvas, kept across scene loads; hidden until a save fails.
SaveFailureNotice& BuildSaveFailureNotice();
