// A message the user must acknowledge before the program goes on, for the faults that stop it
// (a shipped resource it cannot use at start-up). The message always goes to the log as an
// error; a backend with a screen registers a presenter that also shows it in the platform's own
// message box and returns once it is dismissed. Without one (headless runs, tests) it is only
// logged.
#pragma once

#include <functional>
#include <string>

namespace Platform {

class ErrorDialog {
public:
    // Shows the message and returns when the user has dismissed it; false when it could not be
    // shown (then it is in the log only).
    using Presenter = std::function<bool(const std::string& p_title, const std::string& p_message)>;

    // Logs "[ErrorDialog] title: message", then hands it to the presenter, if any. True when a
    // presenter showed it.
    static bool Show(const std::string& p_title, const std::string& p_message);

    // The backend's presenter; an empty one goes back to logging only.
    static void SetPresenter(Presenter p_presenter);
    static bool HasPresenter();
};

}  // namespace Platform
