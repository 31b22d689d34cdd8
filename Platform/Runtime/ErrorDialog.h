// A message the user must acknowledge before the program goes on, for the faults that stop it
// (a shipped resource it cannot use at start-up). The message always goes to the log as an
// error; the current backend (Backend::Current) then shows it in the platform's own message box
// and returns once it is dismissed. A backend that shows none (headless runs, tests) leaves it in
// the log only.
#pragma once

#include <string>

namespace Platform {

class ErrorDialog {
public:
    // Logs "[ErrorDialog] title: message", then hands it to the backend. True when the backend
    // showed it and it was dismissed.
    static bool Show(const std::string& p_title, const std::string& p_message);
};

}  // namespace Platform
