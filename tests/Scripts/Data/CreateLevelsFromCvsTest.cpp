/*
 * Runs C_ReadLevelsTemplate as a routine under a headless app and checks how a table of level
 * lines fills levelsData frame by frame. LevelResource redirects the assets directory to a
 * temporary folder, so it has to exist before the routine starts and outlive the frames that read
 * it. Reader then supplies the app and the component, and the tests advance frames by hand between
 * checks. The last test uses no LevelResource and reads the table found in the regular assets
 * directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Resources.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/Data/CreateLevelsFromCvs.h"
#include "Support/LogCapture.h"

using namespace Platform;

namespace {

// An assets folder holding only the level resource, with the given text.
class LevelResource {
public:
    explicit LevelResource(const std::string& text) : _previous(Resources::AssetsDirectory()) {
        // The random suffix keeps runs at the same time out of each other's folder.
        std::random_device device;
        _root = std::filesystem::temp_directory_path() / ("decant-levels-" + std::to_string(device()));
        std::filesystem::create_directories(_root / "LevelsInCVS");
        std::ofstream(_root / "LevelsInCVS" / "levels100.csv", std::ios::binary) << text;
        Resources::OverrideAssetsDirectory(_root);
    }
    ~LevelResource() {
        // The former directory is restored before the folder is deleted, so the override doesn't
        // outlive what it points to.
        Resources::OverrideAssetsDirectory(_previous);
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

private:
    std::filesystem::path _previous;
    std::filesystem::path _root;
};

std::string Lines(int count) {
    std::string text;
    // The line feed goes before each line but the first, because a trailing one would count as
    // another, empty line.
    for (int i = 0; i < count; ++i) text += (i ? "\n" : "") + std::to_string(i + 1) + ",1212,2121,0";
    return text;
}

struct Reader {
    // Members are built in order of declaration, so the app exists before the component is
    // created.
    HeadlessApp app{60};
    CreateLevelsFromCvs* reader = GameObject::Create("cvsReader")->AddComponent<CreateLevelsFromCvs>();
};

TEST(CreateLevelsFromCvs, ReadsOneLineInTheFirstFrameThenTwentyAFrame) {
    LevelResource resource(Lines(45));
    Reader r;
    const RoutineId id = Routines::Start(r.reader->C_ReadLevelsTemplate(), r.reader);
    EXPECT_EQ(r.reader->levelsData.size(), 1u);
    r.app.AdvanceFrames(1);
    EXPECT_EQ(r.reader->levelsData.size(), 21u);
    r.app.AdvanceFrames(1);
    EXPECT_EQ(r.reader->levelsData.size(), 41u);
    r.app.AdvanceFrames(1);
    // The third frame reads the remaining 4 of 45 lines and also ends the routine.
    EXPECT_EQ(r.reader->levelsData.size(), 45u);
    EXPECT_FALSE(Routines::IsRunning(id));
    EXPECT_EQ(r.reader->levelsData[44].flasksData.size(), 3u);
}

TEST(CreateLevelsFromCvs, AFormatErrorRefusesTheTableAndKeepsTheLaterLinesOnTheirLevels) {
    std::string text = Lines(30);
    text += "\n31,12z2\n32,11,11";
    LevelResource resource(text);
    Reader r;
    LogCapture log;
    const RoutineId id = Routines::Start(r.reader->C_ReadLevelsTemplate(), r.reader);
    r.app.AdvanceFrames(5);
    EXPECT_FALSE(Routines::IsRunning(id));
    ASSERT_EQ(r.reader->levelsData.size(), 32u);
    EXPECT_TRUE(r.reader->levelsData[30].flasksData.empty());
    EXPECT_EQ(r.reader->levelsData[31].flasksData.size(), 2u);
    EXPECT_TRUE(log.Contains(LogType::Error, "Level 31 cannot be played: line 31, field 1"));
    EXPECT_NE(r.reader->levelTableError.find("line 31"), std::string::npos) << r.reader->levelTableError;
}

TEST(CreateLevelsFromCvs, AMissingResourceLeavesNoTemplates) {
    LevelResource resource("1,11,11");
    std::filesystem::remove(Resources::AssetsDirectory() / "LevelsInCVS" / "levels100.csv");
    Reader r;
    // Stale entries make the later emptiness check prove a reset.
    r.reader->levelsData.resize(3);
    LogCapture log;
    Routines::Start(r.reader->C_ReadLevelsTemplate(), r.reader);
    EXPECT_TRUE(r.reader->levelsData.empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "LevelsInCVS/levels100"));
}

TEST(CreateLevelsFromCvs, TheShippedTableReadsWithoutAnError) {
    Reader r;
    LogCapture log;
    const RoutineId id = Routines::Start(r.reader->C_ReadLevelsTemplate(), r.reader);
    // One line plus 20 a frame covers 100 lines by the fifth frame.
    r.app.AdvanceFrames(10);
    EXPECT_FALSE(Routines::IsRunning(id));
    EXPECT_EQ(r.reader->levelsData.size(), 100u);
    EXPECT_EQ(r.reader->levelTableError, "");
    EXPECT_EQ(log.Count(LogType::Exception) + log.Count(LogType::Error), 0u);
    r.reader->TestLevelsStructure();
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

}  // namespace
