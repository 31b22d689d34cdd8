/*
 * Logs a fault first, then asks the current backend, whose dialog may block until the user
 * dismisses it.
 */
#include "Platform/Runtime/ErrorDialog.h"

#include "Platform/Core/Log.h"
#include "Platform/Runtime/Backend.h"

namespace Platform {

bool ErrorDialog::Show(const std::string& p_title, const std::string& p_message) {
    Log::Error("[ErrorDialog] " + p_title + ": " + p_message);
    return Backend::Current().ShowErrorDialog(p_title, p_message);
}

}  // namespace Platform
