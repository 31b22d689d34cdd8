// Start-up work the first frame needs but the main thread need not do itself, begun on workers
// as soon as the data directory is held, while the main thread opens the window (90 to 110 ms
// in SDL and the GL driver) or the headless frame:
//
//   - the verdict over the shipped level table (LevelTableGate::Verdict: every played line read
//     and solved), which the main thread still gives before the boot scene opens;
//   - the painted icons of the boot scene's canvas (the settings gear, the hint bulb), kept for
//     the run by their art functions;
//   - the default font, opened by the device backend (the same files and rasteriser the window's
//     or the headless presentation's backend would open).
//
// What the workers make is the same the main thread would make on first use; a first use that
// comes before a worker is done waits for it (the art functions and Fonts hold their own locks).
// Wait() joins both, so nothing of theirs runs beside the boot scene; the destructor joins too.
#pragma once

#include <exception>
#include <string>
#include <thread>

namespace Platform {
class Backend;
}

class BootPreparation {
public:
    // `fontOpener` outlives this object (the device backend).
    explicit BootPreparation(Platform::Backend& fontOpener);
    ~BootPreparation();
    BootPreparation(const BootPreparation&) = delete;
    BootPreparation& operator=(const BootPreparation&) = delete;

    // Joins the workers (once) and gives the level table's verdict: empty when it can be played.
    // A worker's exception is thrown here, on the main thread, as it would have been there.
    const std::string& LevelTableVerdict();

private:
    void Join();

    std::string _levelTableVerdict;
    std::exception_ptr _levelTableFault;
    std::exception_ptr _canvasFault;
    std::thread _levelTable;
    std::thread _canvas;
};
