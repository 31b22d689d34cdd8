/*
 * Gives ErrorDialog a presenter that shows messages in an SDL box and returns whether that worked.
 */
#include "Platform/Sdl/SdlErrorDialog.h"

#include <SDL.h>

#include <string>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/ErrorDialog.h"

namespace Platform {

void SdlErrorDialog::Register(SDL_Window* p_parent) {
    // Keeps the bare window pointer, so Unregister must run before that window is destroyed.
    ErrorDialog::SetPresenter([p_parent](const std::string& p_title, const std::string& p_message) {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, p_title.c_str(), p_message.c_str(), p_parent) == 0) return true;
        Log::Warning(std::string("[SdlErrorDialog] SDL could not show the message box: ") + SDL_GetError());
        return false;
    });
}

void SdlErrorDialog::Unregister() { ErrorDialog::SetPresenter({}); }

}  // namespace Platform
