/*
 * Tests the file layer on a real temporary directory: building paths, saving and loading text,
 * checking existence, deleting, storing images and setting unreadable files aside. Text operations
 * report trouble through return values, log lines and events, while image operations throw, and
 * the tests check both styles. A load that finds a file unreadable matters for what comes next:
 * saves and deletes at that path must leave the file alone until it has been set aside. Failures
 * are provoked with symbolic links and directories placed where files belong, so that they also
 * occur when the tests run as root.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Core/Json.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Sdk/LocalAnalyticsSdk.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Support/LogCapture.h"
#include "Support/ReadOnlyDirectory.h"
#include "Support/ScopedDataDirectory.h"

using Platform::LogCapture;
using Platform::LogType;
namespace fs = std::filesystem;

namespace {

// The three bytes of the UTF-8 byte order mark. SaveFile puts them in front of the text and
// LoadFile takes them off, so raw bytes are compared with the mark and loaded text without it.
constexpr const char* kMark = "\xEF\xBB\xBF";

// Gives each test its own data directory, log capture and analytics SDK, so files, messages and
// crash lines of one test do not show up in another.
class SaveLoadManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto sdk = std::make_unique<Platform::LocalAnalyticsSdk>();
        // The plain pointer is taken before the move, because ownership passes to Install and the
        // unique_ptr is empty afterwards. Tests use the pointer to reach the crash file.
        _sdk = sdk.get();
        Platform::AnalyticsSdk::Install(std::move(sdk));
    }

    // The generic form uses forward slashes, as the paths built by GetPath do.
    std::string Root() const { return dir.Path().generic_string(); }
    // Returns the file as stored, mark included. A failed read yields a marker text, so a
    // comparison fails with a telling message and cannot be mistaken for an empty file.
    static std::string Bytes(const fs::path& file) { return Platform::ReadWholeFile(file).value_or("<unreadable>"); }
    // A path every status query fails on (too many levels of symbolic links), as an unreadable
    // medium would make it fail, also for root.
    void MakeLoop(const fs::path& at) const { fs::create_symlink(at.filename(), at); }
    // Gives an empty string when no crash file was written, which lets a test assert that nothing
    // was reported. The error_code overload keeps the existence check from throwing.
    std::string CrashLines() const {
        std::error_code ec;
        if (!fs::exists(_sdk->CrashPath(), ec)) return {};
        return Bytes(_sdk->CrashPath());
    }

    TestSupport::ScopedDataDirectory dir;
    LogCapture log;
    Platform::LocalAnalyticsSdk* _sdk = nullptr;
};

}  // namespace

TEST_F(SaveLoadManagerTest, PathRuleJoinsRootDirectoryAndNameWithSlashes) {
    EXPECT_EQ(SaveLoadManager::Root(), Root());
    EXPECT_EQ(SaveLoadManager::GetPath("playerProgress", "Data"), Root() + "/Data/playerProgress");
    // An empty directory argument adds no second slash, and the next case shows that blanks in a
    // name are kept.
    EXPECT_EQ(SaveLoadManager::GetPath("requests_queue.drux", ""), Root() + "/requests_queue.drux");
    EXPECT_EQ(SaveLoadManager::GetPath(" odd name ", "Requests"), Root() + "/Requests/ odd name ");
}

TEST_F(SaveLoadManagerTest, LoadingAFileNeverSavedGivesEmptyTextSilently) {
    EXPECT_EQ(SaveLoadManager::LoadFile("playerProgress", "Data"), "");
    // A missing file is the normal state on a first run, so not even an informational message is
    // expected.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SaveLoadManagerTest, SaveCreatesTheDirectoryWritesTheMarkAndLoadsTheTextBack) {
    // Holds a two-byte UTF-8 character, a carriage return with line feed, a tab and a trailing
    // blank. Any newline translation, trimming or re-encoding on the way would change the text.
    const std::string text = "{\"caf\xC3\xA9\":1}\r\n\ttrailing ";
    SaveLoadManager::SaveFile(text, "playerProgress", "Data");
    const std::string path = Root() + "/Data/playerProgress";
    EXPECT_EQ(Bytes(path), kMark + text);
    EXPECT_EQ(SaveLoadManager::LoadFile("playerProgress", "Data"), text);
    EXPECT_TRUE(log.Contains(LogType::Info, "[SaveLoadManager][_internalRegularSaveFile] Saving file " + path));
    EXPECT_TRUE(log.Contains(LogType::Info, "[SaveLoadManager][_internalRegularLoadFile] Loading file " + path));
    int entries = 0;  // no temporary file stays behind
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path() / "Data")) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(SaveLoadManagerTest, SaveWithoutDirectoryWritesUnderTheRootAndCreatesNothing) {
    SaveLoadManager::SaveFile("x", "loose", "");
    EXPECT_EQ(Bytes(dir.Path() / "loose"), std::string(kMark) + "x");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++entries;
    // The single entry is the file itself, so neither a Data directory nor a temporary file was
    // left beside it.
    EXPECT_EQ(entries, 1);
}

TEST_F(SaveLoadManagerTest, EmptyTextIsAThreeByteFileThatLoadsAsEmpty) {
    SaveLoadManager::SaveFile("", "empty", "Data");
    EXPECT_EQ(fs::file_size(dir.Path() / "Data" / "empty"), 3u);
    EXPECT_EQ(SaveLoadManager::LoadFile("empty", "Data"), "");
}

TEST_F(SaveLoadManagerTest, AShorterSaveLeavesNoTraceOfTheLongerOne) {
    SaveLoadManager::SaveFile(std::string(5000, 'L'), "f", "Data");
    SaveLoadManager::SaveFile("short", "f", "Data");
    // The exact comparison expects 3 + 5 = 8 bytes; leftovers of the 5000 written before would
    // make the file longer.
    EXPECT_EQ(Bytes(dir.Path() / "Data" / "f"), std::string(kMark) + "short");
}

TEST_F(SaveLoadManagerTest, LoadedTextNeverReachesALog) {
    const std::string secret = "{\"access_token\":\"s3cr3t-t0ken\"}";
    SaveLoadManager::SaveFile(secret, "player_credentials.drux", "Data");
    EXPECT_EQ(SaveLoadManager::LoadFile("player_credentials.drux", "Data"), secret);
    // The save and the load both write messages that name the path, and the search covers the
    // messages of both.
    for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find("s3cr3t"), std::string::npos) << entry.text;
}

TEST_F(SaveLoadManagerTest, AnUnreadableFileGivesEmptyTextLogsAndReportsTheError) {
    // Switched on before the failing load, since the test reads back what that load reports to the
    // SDK.
    _sdk->SetCrashCollectionEnabled(true);
    fs::create_directories(dir.Path() / "Data");
    MakeLoop(dir.Path() / "Data" / "broken");
    EXPECT_EQ(SaveLoadManager::LoadFile("broken", "Data"), "");
    const std::string line = "[SaveLoadManager][_intenalRegularLoadFile] Tried to load file " + Root() +
                             "/Data/broken but it was an exception";
    // The comparison covers the full list of error lines, so a second error would fail as well.
    // The method tag is matched letter by letter and has to change together with the message.
    EXPECT_EQ(log.Lines(LogType::Error), std::vector<std::string>{line});
    const std::string crash = CrashLines();
    // The message is searched for in its JSON form, because the crash file stores it escaped and
    // quoted.
    const auto logAt = crash.find("\"kind\":\"log\",\"message\":" + Platform::DumpJson(line));
    const auto exceptionAt = crash.find("\"kind\":\"exception\"");
    ASSERT_NE(logAt, std::string::npos) << crash;
    ASSERT_NE(exceptionAt, std::string::npos) << crash;
    // The log line has to come before the exception, so that a reader of the report meets the
    // context first.
    EXPECT_LT(logAt, exceptionAt);
}

TEST_F(SaveLoadManagerTest, AFailedSaveReportsWhyLogsTheReasonAndKeepsThePreviousContent) {
    // Each case blocks the save at another stage: with a directory at the file's path the write
    // itself fails, and with a file named Data the directory cannot be made. The logged prefix
    // tells which stage reported it.
    const struct {
        const char* name;
        std::function<void()> block;
        const char* logged;
    } cases[] = {
        {"a directory where the file belongs",
         [&] { fs::create_directories(dir.Path() / "Data" / "playerProgress"); },
         "[SaveLoadManager][_internalRegularSaveFile] Tried to save file "},
        {"a file where the directory belongs",
         [&] { std::ofstream(dir.Path() / "Data") << "a file where the directory belongs"; },
         "[SaveLoadManager][SaveFile] Tried to save file "},
    };
    for (const auto& c : cases) {
        // Removes the obstacle of the previous case, which may be a directory or a file;
        // remove_all handles both.
        fs::remove_all(dir.Path() / "Data");
        c.block();
        log.Clear();
        std::string reason;
        // Starts as true so that the check for false proves the call returned it.
        bool saved = true;
        EXPECT_NO_THROW(saved = SaveLoadManager::SaveFile("new", "playerProgress", "Data", &reason)) << c.name;
        EXPECT_FALSE(saved) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        // The reason handed to the caller must be the same text that ends the log line.
        const std::string line = std::string(c.logged) + Root() + "/Data/playerProgress but it was an exception: " + reason;
        EXPECT_TRUE(log.Contains(LogType::Error, line)) << c.name << ": " << reason;
        EXPECT_FALSE(fs::is_regular_file(dir.Path() / "Data" / "playerProgress")) << c.name;
    }
    EXPECT_EQ(CrashLines(), "");  // the file layer leaves crash reports to its callers
    fs::remove_all(dir.Path() / "Data");
    // Once the obstacle is gone the same path takes a save again: a failed save alone does not
    // block later ones.
    EXPECT_TRUE(SaveLoadManager::SaveFile("ok", "playerProgress", "Data"));
}

TEST_F(SaveLoadManagerTest, AReadOnlyDirectoryLogsTheSaveFailure) {
    SaveLoadManager::SaveFile("old", "f", "Data");
    // Replacing a file through a temporary needs write permission on the directory, not on the
    // file, which is why the directory is the one locked. The guard may be unable to do this in
    // some environments, hence the skip.
    TestSupport::ReadOnlyDirectory readOnly(dir.Path() / "Data");
    if (!readOnly.active()) GTEST_SKIP() << "no way to make a directory read-only here; the directory-in-the-way case covers it";
    EXPECT_FALSE(SaveLoadManager::SaveFile("new", "f", "Data"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Tried to save file " + Root() + "/Data/f but it was an exception: "));
    // The failed save must leave the old content loadable.
    EXPECT_EQ(SaveLoadManager::LoadFile("f", "Data"), "old");
}

TEST_F(SaveLoadManagerTest, ExistenceChecksTellFilesFromDirectoriesAndGiveFalseOnErrors) {
    SaveLoadManager::SaveFile("x", "f", "Data");
    EXPECT_TRUE(SaveLoadManager::FileExists("f", "Data"));
    // Data exists but is a directory, so the file check says no; the directory check below does
    // the same for a file.
    EXPECT_FALSE(SaveLoadManager::FileExists("Data", ""));
    EXPECT_TRUE(SaveLoadManager::DirectoryExists("Data", ""));
    EXPECT_FALSE(SaveLoadManager::DirectoryExists("f", "Data"));
    EXPECT_TRUE(log.Lines(LogType::Error).empty());

    // On a link that points to itself the status query fails. Both checks then answer false, and
    // the log line is what tells this apart from a plain absence.
    MakeLoop(dir.Path() / "loop");
    EXPECT_FALSE(SaveLoadManager::FileExists("loop", ""));
    EXPECT_FALSE(SaveLoadManager::DirectoryExists("loop", ""));
    EXPECT_TRUE(log.Contains(LogType::Error, "[SaveLoadManager][FileExists] Tried to check if file " + Root() + "/loop"));
    EXPECT_TRUE(log.Contains(LogType::Error, "[SaveLoadManager][DirectoryExists] Tried to check if directory " + Root() +
                                                 "/loop existed but it was an exception"));
}

TEST_F(SaveLoadManagerTest, DeleteFileRemovesFilesOnlyAndIsSilentForMissingOnes) {
    SaveLoadManager::SaveFile("x", "f", "Data");
    SaveLoadManager::DeleteFile("f", "Data");
    EXPECT_FALSE(fs::exists(dir.Path() / "Data" / "f"));
    // Deleting a file that was never there counts as done and logs no error.
    SaveLoadManager::DeleteFile("never", "Data");
    EXPECT_TRUE(log.Lines(LogType::Error).empty());

    // The folder is empty, so a plain remove would succeed on it; that it survives shows that
    // directories are refused on purpose.
    fs::create_directories(dir.Path() / "Data" / "folder");
    SaveLoadManager::DeleteFile("folder", "Data");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "Data" / "folder"));
    EXPECT_EQ(log.Lines(LogType::Error),
              std::vector<std::string>{"[SaveLoadManager][DeleteFile] Tried to delete file " + Root() +
                                       "/Data/folder but it was an exception"});
}

TEST_F(SaveLoadManagerTest, DeleteFilesOnDirectoryKeepsTheDirectoryAndItsSubDirectories) {
    SaveLoadManager::SaveFile("1", "a", "Requests");
    SaveLoadManager::SaveFile("2", "b.drux", "Requests");
    fs::create_directories(dir.Path() / "Requests" / "sub");
    { std::ofstream(dir.Path() / "Requests" / "sub" / "deep") << "kept"; }
    // The directory to empty is passed as the name, with an empty parent, so it lies directly
    // under the root.
    SaveLoadManager::DeleteFilesOnDirectory("Requests", "");
    EXPECT_FALSE(fs::exists(dir.Path() / "Requests" / "a"));
    EXPECT_FALSE(fs::exists(dir.Path() / "Requests" / "b.drux"));
    EXPECT_TRUE(fs::exists(dir.Path() / "Requests" / "sub" / "deep"));
    // A directory that does not exist is accepted without an exception.
    EXPECT_NO_THROW(SaveLoadManager::DeleteFilesOnDirectory("Nowhere", ""));
}

TEST_F(SaveLoadManagerTest, SaveTextureWritesPngForZeroAndJpegForAnyOtherValue) {
    Platform::RgbaImage image;
    image.width = 3;
    image.height = 2;
    // Six pixels of four bytes, 24 in all. Some have a low or zero alpha with colour left in them,
    // which would be lost if colours were multiplied by alpha on the way.
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0, 1, 2, 3, 4, 200, 100, 50, 25};
    const struct {
        int format;
        // Zero alone selects PNG; negative numbers and values above the named formats fall through
        // to JPEG.
        bool png;
    } cases[] = {{0, true}, {1, false}, {2, false}, {-1, false}, {75, false}};
    for (const auto& c : cases) {
        const std::string name = "shot" + std::to_string(c.format);
        SaveLoadManager::SaveTexture(image, name, "Shots", static_cast<E_TextureFormat>(c.format));
        const std::string bytes = Bytes(dir.Path() / "Shots" / name);
        ASSERT_GE(bytes.size(), 2u);
        // Compares the opening signature bytes of each format: 0x89 and P for PNG, 0xFF and 0xD8
        // for JPEG.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), c.png ? 0x89 : 0xFF) << c.format;
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]), c.png ? 'P' : 0xD8) << c.format;
    }
    // Loads the file of format 0, because PNG is lossless and its pixels can be compared exactly,
    // which JPEG would not allow.
    const Platform::ImageSprite sprite = SaveLoadManager::LoadSprite("shot0", "Shots");
    ASSERT_TRUE(sprite.texture);
    EXPECT_EQ(sprite.texture->rgba, image.rgba);
    EXPECT_EQ(sprite.rectX, 0.0f);
    EXPECT_EQ(sprite.rectWidth, 3.0f);
    EXPECT_EQ(sprite.rectHeight, 2.0f);
    EXPECT_EQ(sprite.pivotX, 0.5f);
    EXPECT_EQ(sprite.pivotY, 0.5f);
    EXPECT_EQ(sprite.pixelsPerUnit, 100.0f);
}

TEST_F(SaveLoadManagerTest, ImageErrorsReachTheCaller) {
    EXPECT_THROW(SaveLoadManager::LoadSprite("missing.png", "Shots"), std::exception);
    // This file is present and readable but holds text, so the failure comes from decoding,
    // whereas the case above fails for want of a file.
    SaveLoadManager::SaveFile("not an image", "text.png", "Shots");
    EXPECT_THROW(SaveLoadManager::LoadSprite("text.png", "Shots"), std::exception);
    EXPECT_THROW(SaveLoadManager::SaveTexture(Platform::RgbaImage{}, "empty", "Shots", E_TextureFormat::PNG), std::exception);
}

TEST_F(SaveLoadManagerTest, SetAsideKeepsARejectedFileButNotAnEmptyOne) {
    SaveLoadManager::SaveFile("", "empty", "Data");
    // A file with only the mark loads as empty text and holds nothing worth keeping, so it stays
    // in place and the call returns false.
    EXPECT_FALSE(SaveLoadManager::SetAsideUnreadableFile("empty", "Data"));
    EXPECT_TRUE(fs::exists(dir.Path() / "Data" / "empty"));

    SaveLoadManager::SaveFile("first garbage", "playerProgress", "Data");
    EXPECT_TRUE(SaveLoadManager::SetAsideUnreadableFile("playerProgress", "Data"));
    SaveLoadManager::SaveFile("second garbage", "playerProgress", "Data");
    // The second call finds a copy already there: that one moves on to .corrupt.1 and the new one
    // takes .corrupt, so neither is overwritten.
    EXPECT_TRUE(SaveLoadManager::SetAsideUnreadableFile("playerProgress", "Data"));
    EXPECT_FALSE(fs::exists(dir.Path() / "Data" / "playerProgress"));
    EXPECT_EQ(SaveLoadManager::LoadFile("playerProgress.corrupt", "Data"), "second garbage");  // the newest kept
    EXPECT_EQ(SaveLoadManager::LoadFile("playerProgress.corrupt.1", "Data"), "first garbage");  // and the one before
    EXPECT_TRUE(log.Contains(LogType::Warning, "[SaveLoadManager][SetAsideUnreadableFile] Kept unreadable file " + Root() +
                                                   "/Data/playerProgress as " + Root() + "/Data/playerProgress.corrupt"));
    // With no file at the path there is nothing to keep, and the answer is false.
    EXPECT_FALSE(SaveLoadManager::SetAsideUnreadableFile("never", "Data"));
}

TEST_F(SaveLoadManagerTest, SetAsideKeepsTheNewestFiveCopiesAndDropsTheOldestFirst) {
    // Seven files compete for five places: version 7 ends in .corrupt, versions 6 to 3 in
    // .corrupt.1 to .corrupt.4, and versions 1 and 2 are dropped.
    for (int version = 1; version <= 7; ++version) {
        SaveLoadManager::SaveFile("garbage " + std::to_string(version), "playerProgress", "Data");
        ASSERT_TRUE(SaveLoadManager::SetAsideUnreadableFile("playerProgress", "Data")) << version;
    }
    EXPECT_EQ(SaveLoadManager::LoadFile("playerProgress.corrupt", "Data"), "garbage 7");
    for (int copy = 1; copy <= 4; ++copy) {
        EXPECT_EQ(SaveLoadManager::LoadFile("playerProgress.corrupt." + std::to_string(copy), "Data"),
                  "garbage " + std::to_string(7 - copy));
    }
    // A sixth copy would carry this name, so its absence confirms the limit.
    EXPECT_FALSE(fs::exists(dir.Path() / "Data" / "playerProgress.corrupt.5"));
}

TEST_F(SaveLoadManagerTest, CheckedLoadTellsAMissingFileFromOneThatCannotBeRead) {
    fs::create_directories(dir.Path() / "Data");
    SaveLoadManager::SaveFile("text", "present", "Data");
    fs::create_directories(dir.Path() / "Data" / "directory" / "inside");
    fs::create_symlink("/proc/self/mem", dir.Path() / "Data" / "io_error");  // reading it fails with EIO
    MakeLoop(dir.Path() / "Data" / "loop");
    // The link exists but its target does not. That counts as absent, because there is no content
    // that a later save could destroy.
    fs::create_symlink("nowhere", dir.Path() / "Data" / "dangling");
    const struct {
        const char* name;
        E_LoadState state;
        const char* text;
    } cases[] = {
        {"missing", E_LoadState::Absent, ""},
        {"dangling", E_LoadState::Absent, ""},
        {"present", E_LoadState::Loaded, "text"},
        {"directory", E_LoadState::Unreadable, ""},
        {"io_error", E_LoadState::Unreadable, ""},
        {"loop", E_LoadState::Unreadable, ""},
    };
    for (const auto& c : cases) {
        const LoadedFile loaded = SaveLoadManager::LoadFileChecked(c.name, "Data");
        EXPECT_EQ(loaded.state, c.state) << c.name;
        EXPECT_EQ(loaded.text, c.text) << c.name;
        // Compares two truth values: a reason must be given when the state is Unreadable and must
        // be empty in the other states.
        EXPECT_EQ(loaded.reason.empty(), c.state != E_LoadState::Unreadable) << c.name << ": " << loaded.reason;
        // The plain load gives empty text for absent and unreadable files alike, so callers that
        // must tell them apart need the checked one.
        EXPECT_EQ(SaveLoadManager::LoadFile(c.name, "Data"), c.text) << c.name;
    }
}

TEST_F(SaveLoadManagerTest, NothingIsWrittenOverOrDeletedWhereAFileCouldNotBeRead) {
    fs::create_directories(dir.Path() / "Data");
    fs::create_symlink("/proc/self/mem", dir.Path() / "Data" / "io_error");
    fs::create_directories(dir.Path() / "Data" / "directory");
    std::vector<std::string> failed;
    // Collects the path of each failed save. The returned subscription is held in a local variable
    // while the saves below run.
    auto subscription = SaveLoadManager::OnSaveFailed.Add(
        [&](const std::string& p_path, const std::string&) { failed.push_back(p_path); });
    for (const char* name : {"io_error", "directory"}) {
        // The load runs first, so that the save and the delete after it meet a path already found
        // unreadable.
        ASSERT_EQ(SaveLoadManager::LoadFileChecked(name, "Data").state, E_LoadState::Unreadable) << name;
        std::string reason;
        EXPECT_FALSE(SaveLoadManager::SaveFile("fresh", name, "Data", &reason)) << name;
        EXPECT_EQ(reason, "the file there could not be read and is kept as it is") << name;
        // DeleteFile returns nothing that is checked here; its effect is tested after the loop,
        // where the link and the directory must still be there.
        SaveLoadManager::DeleteFile(name, "Data");
    }
    // One event per refused save, in call order; the two deletes add none.
    EXPECT_EQ(failed, (std::vector<std::string>{Root() + "/Data/io_error", Root() + "/Data/directory"}));
    // Reads the link and not its target, which shows that the entry itself was neither replaced
    // nor removed.
    EXPECT_EQ(fs::read_symlink(dir.Path() / "Data" / "io_error"), "/proc/self/mem");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "Data" / "directory"));

    // Moved aside, the file is out of harm's way and the path takes saves again.
    EXPECT_TRUE(SaveLoadManager::SetAsideUnreadableFile("io_error", "Data"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "Data" / "io_error.corrupt"));
    // The rename freed the path, so the save that was refused above now succeeds under the same
    // name.
    EXPECT_TRUE(SaveLoadManager::SaveFile("fresh", "io_error", "Data"));
    // A directory is never moved: it stays protected, and the log says so.
    EXPECT_FALSE(SaveLoadManager::SetAsideUnreadableFile("directory", "Data"));
    EXPECT_TRUE(log.Contains(LogType::Error, "[SaveLoadManager][SetAsideUnreadableFile] Could not keep unreadable file " + Root() +
                                                 "/Data/directory as " + Root() + "/Data/directory.corrupt"));
    EXPECT_FALSE(SaveLoadManager::SaveFile("fresh", "directory", "Data"));
}

TEST_F(SaveLoadManagerTest, ConcurrentSavesOfOneFileNeverShareATemporary) {
    // Two writers of one name (a second copy of the game, a tool) each replace the file whole.
    const std::string versions[2] = {std::string(256 * 1024, 'a'), std::string(192 * 1024, 'b')};
    fs::create_directories(dir.Path() / "Data");
    const fs::path file = dir.Path() / "Data" / "playerProgress";
    // Both threads may count a failure at the same time, so the counter has to be atomic.
    std::atomic<int> failures{0};
    auto writer = [&](int which) {
        for (int i = 0; i < 100; ++i) {
            // Calls the atomic write directly, without SaveFile, so the stored bytes carry no mark
            // and compare equal to the plain versions.
            if (!Platform::WriteFileAtomically(file, versions[which])) ++failures;
        }
    };
    std::thread first(writer, 0);
    std::thread second(writer, 1);
    // Both writers must finish before the result is read, also because the lambda refers to local
    // variables of this test.
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    const std::string bytes = Bytes(file);
    // Either writer may come last, so both versions are accepted. On failure only the size is
    // printed, as the content runs to hundreds of kilobytes.
    EXPECT_TRUE(bytes == versions[0] || bytes == versions[1]) << bytes.size() << " bytes";
}
