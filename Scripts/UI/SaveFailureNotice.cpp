/*
 * Keeps a one-line warning on screen for as long as some file's latest save has failed. Save
 * events add paths to a set of failing ones or take them out; a failure shows the line, and the
 * line goes once the set is empty. The component sits on the canvas root and hides only the child
 * holder, so it stays enabled and listening while nothing is shown.
 */
#include "Scripts/UI/SaveFailureNotice.h"

#include "Platform/Core/Log.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/Data/SaveLoadManager.h"

using namespace Platform;

namespace {
constexpr float kTopOffset = 150.0f;
constexpr Vec2 kLineSize{1000.0f, 64.0f};
constexpr float kFontSize = 34.0f;
}  // namespace

bool SaveFailureNotice::IsShown() const { return holder && holder->activeSelf(); }

std::string SaveFailureNotice::ShortReason(std::string_view p_reason) {
    // Keeps what follows the last ": ", so "write failed: data.json: disk full" becomes "disk
    // full". Text without a separator is kept whole, and one that ends in the separator gives
    // "unknown error".
    const std::size_t separator = p_reason.rfind(": ");
    std::string_view reason = separator == std::string_view::npos ? p_reason : p_reason.substr(separator + 2);
    if (reason.empty()) reason = "unknown error";
    // One line: a reason never breaks the notice over two.
    std::string line(reason);
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

void SaveFailureNotice::OnEnable() {
    // The callbacks capture this object, so the subscriptions are kept and reset in OnDisable;
    // otherwise a save could call into a component that is gone.
    _failed = SaveLoadManager::OnSaveFailed.Add(
        [this](const std::string& p_path, const std::string& p_reason) { SaveFailed(p_path, p_reason); });
    _saved = SaveLoadManager::OnSaved.Add([this](const std::string& p_path) { Saved(p_path); });
}

void SaveFailureNotice::OnDisable() {
    _failed.Reset();
    _saved.Reset();
}

void SaveFailureNotice::SaveFailed(const std::string& p_path, const std::string& p_reason) {
    // A set, so a file that fails five times still needs just one good save to clear.
    _failingPaths.insert(p_path);
    Show(std::string(TEXT_PREFIX) + ShortReason(p_reason));
}

void SaveFailureNotice::Saved(const std::string& p_path) {
    // If two files fail and one is then saved, the notice stays until the other is saved too. A
    // save of a file that had not failed ends here as well.
    if (_failingPaths.erase(p_path) == 0 || !_failingPaths.empty()) return;
    if (holder) holder->SetActive(false);
    // Forgotten on recovery, so the same reason is logged again if saving fails anew.
    _lastLogged.clear();
    Log::Info("[SaveFailureNotice] Progress is saved again");
}

void SaveFailureNotice::Show(const std::string& p_text) {
    _text = p_text;
    if (label) label->SetText(_text);
    if (holder) holder->SetActive(true);
    // Retries that fail for the same reason update the notice but log one warning, not one each.
    if (_text != _lastLogged) {
        _lastLogged = _text;
        Log::Warning("[SaveFailureNotice] " + _text);
    }
}

SaveFailureNotice& BuildSaveFailureNotice() {
    UI::Canvas* canvas = UI::Canvas::Create("SaveFailureNoticeCanvas", 0.0f, SaveFailureNotice::SORTING_ORDER);
    GameObject& root = canvas->gameObject();
    DontDestroyOnLoad(&root);

    GameObject* holder = GameObject::Create("SaveFailureNotice", &root.transform());
    holder->AddComponent<UI::RectTransform>()->Place({0.5f, 1.0f}, {0.5f, 1.0f}, {0, -kTopOffset}, kLineSize);
    auto* background = holder->AddComponent<UI::Image>();
    background->SetColor(Color(0.08f, 0.02f, 0.06f, 0.78f));
    // Half the 64 unit height, 32, rounds the ends fully; it follows the line's size if that is
    // changed.
    background->SetCornerRadius(kLineSize.y / 2);
    // Background and label both ignore raycasts, so taps on the notice reach what lies beneath it.
    background->SetRaycastTarget(false);

    GameObject* labelObject = GameObject::Create("SaveFailureNoticeLabel", &holder->transform());
    labelObject->AddComponent<UI::RectTransform>()->Stretch();
    auto* label = labelObject->AddComponent<UI::Label>();
    label->SetFontSize(kFontSize);
    label->SetColor(Color(1.0f, 0.86f, 0.55f, 1.0f));
    label->SetRaycastTarget(false);

    auto* notice = root.AddComponent<SaveFailureNotice>();
    notice->holder = holder;
    notice->label = label;
    holder->SetActive(false);
    return *notice;
}
