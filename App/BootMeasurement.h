// Measures the boot from inside the process, for the figures only (decant --measure-boot and
// --measure-boot-without-fixed-waits, never on a player's path): after every headless frame it
// notes the first drawn frame and the first drawn frame of "GameScene", logs one line each with
// the milliseconds since static initialisation (just before main()), the frame number and the game time, and then says the run
// is done. The caller times the whole process from outside (start to that line, start to exit).
#pragma once

#include <chrono>

class BootMeasurement {
public:
    BootMeasurement();

    // Call after each frame has been drawn; true once the first "GameScene" frame has been drawn.
    bool AfterFrame();

private:
    double MillisecondsSinceStart() const;

    std::chrono::steady_clock::time_point _started;
    int _frames = 0;
    bool _gameSceneActive = false;  // loaded at the end of a frame, drawn by the next one
};
