#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Graphics/Fonts.h"
#include "Support/LogCapture.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

// Graphics opens no font file itself: the backend's registered opener does, and without one there
// is no default font and a line that says why. The test puts the process's fonts back as found.
TEST(Fonts, FontFilesOpenThroughTheRegisteredOpenerOnly) {
    TestSupport::ScopedDataDirectory scratch;
    const std::filesystem::path planted = scratch.Path() / "fonts" / "DejaVuSans.ttf";
    std::filesystem::create_directories(planted.parent_path());
    std::ofstream(planted) << "a font file";
    const char* previousDir = std::getenv("DECANT_FONT_DIR");
    const std::optional<std::string> savedDir = previousDir ? std::optional<std::string>(previousDir) : std::nullopt;
    ::setenv("DECANT_FONT_DIR", planted.parent_path().c_str(), 1);
    const std::shared_ptr<Font> previousFont = Fonts::Default();
    LogCapture log;

    Fonts::SetDefault(nullptr);
    std::vector<std::string> opened;
    Fonts::FaceOpener previousOpener = Fonts::SetFaceOpener([&opened](const std::string& path) {
        opened.push_back(path);
        return std::shared_ptr<FontFace>();
    });
    EXPECT_EQ(Fonts::Default(), nullptr);
    EXPECT_NE(std::find(opened.begin(), opened.end(), planted.string()), opened.end());

    Fonts::SetFaceOpener({});
    EXPECT_EQ(Fonts::Default(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "No font opener was registered"));

    Fonts::SetFaceOpener(std::move(previousOpener));
    Fonts::SetDefault(previousFont);
    if (savedDir) {
        ::setenv("DECANT_FONT_DIR", savedDir->c_str(), 1);
    } else {
        ::unsetenv("DECANT_FONT_DIR");
    }
}
