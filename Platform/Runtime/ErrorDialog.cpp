#include "Platform/Runtime/ErrorDialog.h"

#include <utility>

#include "Platform/Core/Log.h"

namespace Platform {

namespace {
ErrorDialog::Presenter& CurrentPresenter() {
    static ErrorDialog::Presenter presenter;
    return presenter;
}
}  // namespace

bool ErrorDialog::Show(const std::string& p_title, const std::string& p_message) {
    Log::Error("[ErrorDialog] " + p_title + ": " + p_message);
    // A copy: the presenter may be replaced while its box is open (the window closing).
    const Presenter presenter = CurrentPresenter();
    if (!presenter) return false;
    if (presenter(p_title, p_message)) return true;
    Log::Warning("[ErrorDialog] The message could not be shown on screen; it is in the log only");
    return false;
}

void ErrorDialog::SetPresenter(Presenter p_presenter) { CurrentPresenter() = std::move(p_presenter); }

bool ErrorDialog::HasPresenter() { return static_cast<bool>(CurrentPresenter()); }

}  // namespace Platform
