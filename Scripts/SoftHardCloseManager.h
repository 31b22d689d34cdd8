// Tracks the periods in which the operating system pauses the app (a "soft close": the player
// switched away, or a full-screen ad covers the game). It records when the pause began in the
// "SoftCloseTimer" preference, measures how long it lasted on resume, and raises its events before
// the pause and after the resume; the ad manager hides or re-creates the banner on them.
//
// The preference holds the UTC time the pause began, as "MM/dd/yyyy HH:mm:ss"; creation deletes
// it, so it exists only between a pause and the next start of the app.
#pragma once

#include <functional>
#include <string_view>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/Event.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Routine.h"

class SoftHardCloseManager : public Platform::Component {
public:
    static constexpr std::string_view SOFT_CLOSE_TIMER_KEY = "SoftCloseTimer";

    static Platform::Event<> OnBeforeSoftClose;
    static Platform::Event<> OnAfterSoftClose;
    // Whole minutes of the last pause, set on resume.
    static int SoftCloseMinutes;

    // The wall clock the pause is measured on (tests replace it).
    std::function<Platform::WallClock::time_point()> clock = [] { return Platform::WallClock::now(); };

    void BeforeSoftClose();
    void AfterSoftClose();

    bool softCloseDueAd() const { return _softCloseDueAd; }
    Platform::WallClock::time_point cachedDateTime() const { return _cachedDateTime; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnApplicationPause(bool p_paused);
    Platform::Routine C_AfterSoftCloseAtEndOfFrame();

    Platform::WallClock::time_point _cachedDateTime{};
    bool _softCloseDueAd = false;
    Platform::EventSubscription _pauseSubscription;
};
