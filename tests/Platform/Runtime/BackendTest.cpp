// Every service the platform takes from a device comes from the one backend that serves: the
// application's while one exists (its window, its dialogs, its clock), the device backend's
// otherwise, and the headless presentation's are the device backend's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/ErrorDialog.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Time.h"
#include "Support/RecordingBackend.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;
using TestSupport::RecordingBackend;

namespace {

// DECANT_DATA_DIR unset for a scope, so that the data directory comes from the backend.
class BackendTestNoDataDirVariable {
public:
    BackendTestNoDataDirVariable() {
        if (const char* value = std::getenv("DECANT_DATA_DIR")) _saved = value;
        ::unsetenv("DECANT_DATA_DIR");
    }
    ~BackendTestNoDataDirVariable() {
        if (_saved) ::setenv("DECANT_DATA_DIR", _saved->c_str(), 1);
        DataDirectory::Reset();
    }

private:
    std::optional<std::string> _saved;
};

// The services asked of whichever backend serves, and the entry each must reach.
struct BackendTestServiceCall {
    const char* entry;
    std::function<void(RecordingBackend& serving)> call;
};

std::vector<BackendTestServiceCall> BackendTestServiceCalls(const std::filesystem::path& scratch) {
    return {
        {"ShowErrorDialog",
         [](RecordingBackend& serving) {
             EXPECT_TRUE(ErrorDialog::Show("Decant cannot start", "the level table is broken"));
             ASSERT_EQ(serving.dialogs.size(), 1u);
             EXPECT_EQ(serving.dialogs[0], "the level table is broken");
         }},
        {"DefaultDataDirectory",
         [scratch](RecordingBackend& serving) {
             const BackendTestNoDataDirVariable noVariable;
             serving.dataDirectory = scratch / "from-the-backend";
             DataDirectory::Reset();
             EXPECT_EQ(DataDirectory::Path(), scratch / "from-the-backend");
         }},
    };
}

}  // namespace

TEST(Backend, AnApplicationTakesEveryServiceFromItsBackend) {
    TestSupport::ScopedDataDirectory scratch;
    TestSupport::ScopedDevice device;
    HeadlessApp app{60};
    auto own = std::make_unique<RecordingBackend>();
    RecordingBackend& backend = *own;
    app.SetBackend(std::move(own));

    app.AdvanceFrames(1);
    EXPECT_TRUE(backend.Called("PollEvents"));
    EXPECT_TRUE(backend.Called("Draw"));

    Application::SetTargetFrameRate(30);
    EXPECT_EQ(backend.targetFrameRate, 30);
    Application::SetTargetFrameRate(60);
    Application::SetScreenSleepAllowed(false);
    EXPECT_FALSE(backend.screenSleepAllowed);
    Application::SetScreenSleepAllowed(true);

    for (const BackendTestServiceCall& service : BackendTestServiceCalls(scratch.Path())) {
        SCOPED_TRACE(service.entry);
        service.call(backend);
        EXPECT_TRUE(backend.Called(service.entry));
    }

    // The real-time loop runs on the backend's clock and sleeps in it: the game clock moves by
    // the time the loop waited between its frames, whatever the wall clock did.
    backend.waitsBeforeQuit = 3;
    const double gameTimeBefore = Time::unscaledTimeAsDouble();
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(backend.waited.size(), 3u);
    EXPECT_TRUE(backend.Called("Now"));
    EXPECT_NEAR(Time::unscaledTimeAsDouble() - gameTimeBefore, backend.waited[0] + backend.waited[1], 1e-9);

    // Work handed over from another thread ends the backend's wait, through its waker only while
    // it is the application's.
    const int wakesBefore = RecordingBackend::wakes.load();
    std::thread([] { FrameDemand::Wake(); }).join();
    EXPECT_EQ(RecordingBackend::wakes.load(), wakesBefore + 1);
    app.SetBackend(nullptr);
    std::thread([] { FrameDemand::Wake(); }).join();
    EXPECT_EQ(RecordingBackend::wakes.load(), wakesBefore + 1);

    EXPECT_TRUE(device->calls.empty()) << "the device backend was asked for " << device->calls.front();
}

TEST(Backend, WithoutAnApplicationTheDeviceBackendServes) {
    TestSupport::ScopedDataDirectory scratch;
    TestSupport::ScopedDevice device;
    ASSERT_FALSE(Application::Exists());
    for (const BackendTestServiceCall& service : BackendTestServiceCalls(scratch.Path())) {
        SCOPED_TRACE(service.entry);
        service.call(*device);
        EXPECT_TRUE(device->Called(service.entry));
    }
}

TEST(Backend, TheHeadlessPresentationBorrowsTheDeviceBackendsServices) {
    TestSupport::ScopedDataDirectory scratch;
    TestSupport::ScopedDevice device;
    HeadlessApp app{60};
    auto presentation = std::make_unique<HeadlessPresentation>(64, 64, HeadlessRenderer::Device);
    HeadlessPresentation& headless = *presentation;
    app.SetBackend(std::move(presentation));
    EXPECT_TRUE(device->Called("CreateOffscreenRenderer"));
    EXPECT_NE(headless.renderer(), nullptr);

    for (const BackendTestServiceCall& service : BackendTestServiceCalls(scratch.Path())) {
        SCOPED_TRACE(service.entry);
        service.call(*device);
        EXPECT_TRUE(device->Called(service.entry));
    }
    EXPECT_EQ(headless.OpenFontFace("/fonts/Some.ttf"), nullptr);
    EXPECT_EQ(device->fontFiles, std::vector<std::string>{"/fonts/Some.ttf"});

    // Its clock is virtual: it stands still until the loop waits on it.
    const double before = headless.Now();
    EXPECT_EQ(headless.Now(), before);
    headless.WaitForEvents(0.25);
    EXPECT_DOUBLE_EQ(headless.Now(), before + 0.25);
}
