/*
 * Two worker threads write their results and caught exceptions into separate members, which the
 * main thread reads without a lock because it joins both first.
 */
#include "App/BootPreparation.h"

#include <utility>

#include "App/LevelTableGate.h"
#include "Platform/Graphics/Fonts.h"
#include "Scripts/Art/GearIconArt.h"
#include "Scripts/Art/HintIconArt.h"

BootPreparation::BootPreparation(Platform::Backend& fontOpener) {
    _levelTable = std::thread([this] {
        try {
            _levelTableVerdict = LevelTableGate::Verdict();
        } catch (...) {
            // An exception leaving a thread's function would end the process through
            // std::terminate.
            _levelTableFault = std::current_exception();
        }
    });
    _canvas = std::thread([this, &fontOpener] {
        try {
            // The size only scales the sprite; the texture behind it is painted once.
            GearIconArt::Sprite(1.0f);
            HintIconArt::Sprite(1.0f);
            Platform::Fonts::Default(fontOpener);
        } catch (...) {
            _canvasFault = std::current_exception();
        }
    });
}

BootPreparation::~BootPreparation() { Join(); }

void BootPreparation::Join() {
    // False once joined, so the destructor's call after LevelTableVerdict does nothing.
    if (_levelTable.joinable()) _levelTable.join();
    if (_canvas.joinable()) _canvas.join();
}

const std::string& BootPreparation::LevelTableVerdict() {
    Join();
    // The exchange clears the fault, so it is thrown once; if both workers failed, the canvas's
    // fault waits for the next call.
    if (std::exception_ptr fault = std::exchange(_levelTableFault, nullptr)) std::rethrow_exception(fault);
    if (std::exception_ptr fault = std::exchange(_canvasFault, nullptr)) std::rethrow_exception(fault);
    return _levelTableVerdict;
}
