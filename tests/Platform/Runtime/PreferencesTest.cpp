/*
 * Writes preferences, reloads them from disk and checks what survives, first with a healthy file
 * and then with three kinds of trouble: text that does not parse, a path that cannot be read, and
 * single damaged entries. Each test has its own data directory. Reload makes the next access read
 * the file again, so a LogCapture opened between the two catches the messages of that read. Bad
 * data must come back as the caller's default, not as an exception.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/Preferences.h"
#include "Support/LogCapture.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

TEST(Preferences, RoundTripAcrossReloads) {
    TestSupport::ScopedDataDirectory dir;
    Preferences::SetString("SoftCloseTimer", "11/14/2023 22:13:20");
    Preferences::SetInt("count", 7);
    Preferences::SetFloat("banner_ad_revenue_sum", 0.125f);
    // No Save comes before this, so the values set above must reach the file without one.
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetString("SoftCloseTimer"), "11/14/2023 22:13:20");
    EXPECT_EQ(Preferences::GetInt("count"), 7);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("banner_ad_revenue_sum"), 0.125f);
    EXPECT_EQ(Preferences::GetInt("banner_ad_revenue_sum", -1), -1);  // another type reads as default
    Preferences::DeleteKey("count");
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("count"));
}

TEST(Preferences, CorruptedFileReadsAsEmptyAndIsKeptAside) {
    TestSupport::ScopedDataDirectory dir;
    // Cut off in the middle of an object, as an interrupted write would leave it.
    const std::string broken = "{\"SoftCloseTimer\": {\"type\"";
    std::ofstream(DataDirectory::Path() / "preferences.json") << broken;
    Preferences::Reload();
    LogCapture log;
    EXPECT_EQ(Preferences::GetString("SoftCloseTimer", "none"), "none");
    EXPECT_TRUE(log.Contains(LogType::Warning, "[Preferences] preferences file does not parse; kept as " +
                                                   (DataDirectory::Path() / "preferences.json.corrupt").string()));
    Preferences::SetInt("after", 1);  // a new file; the broken one stays aside
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("after"), 1);
    // Checked after the new file was written and reloaded, so the copy holds the broken bytes
    // unchanged through a later write.
    EXPECT_EQ(ReadWholeFile(DataDirectory::Path() / "preferences.json.corrupt"), broken);
}

// Unreadable is treated differently from unparsable: the contents are unknown, so the path is
// neither moved aside nor overwritten, and the log gets an error instead of the parse warning.
TEST(Preferences, AFileThatCannotBeReadIsKeptAndNothingIsWrittenOverIt) {
    TestSupport::ScopedDataDirectory dir;
    const std::filesystem::path file = DataDirectory::Path() / "preferences.json";
    // On Linux the link to /proc/self/mem opens, but reading from offset 0 fails because nothing
    // is mapped there. That gives a read error even to a privileged user, whom file permissions
    // would not stop.
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"an I/O error", [&] { std::filesystem::create_symlink("/proc/self/mem", file); }},
        {"a directory in its place", [&] { std::filesystem::create_directories(file / "inside"); }},
    };
    for (const auto& c : cases) {
        // Clears what the case before left at the path; for a symlink this removes the link and
        // not its target.
        std::filesystem::remove_all(file);
        c.make();
        // symlink_status does not follow links, so a link replaced by a regular file shows up as
        // another type.
        const auto kind = std::filesystem::symlink_status(file).type();
        Preferences::Reload();
        LogCapture log;
        EXPECT_FLOAT_EQ(Preferences::GetFloat("banner_ad_revenue_sum", -1.0f), -1.0f) << c.name;
        EXPECT_TRUE(log.Contains(LogType::Error, "[Preferences] cannot read " + file.string())) << c.name;
        EXPECT_FALSE(log.Contains(LogType::Warning, "does not parse")) << c.name;
        Preferences::SetFloat("banner_ad_revenue_sum", 0.5f);
        EXPECT_FLOAT_EQ(Preferences::GetFloat("banner_ad_revenue_sum"), 0.5f) << c.name;  // for this run
        // An explicit save is the strongest request to write, and even this must leave the path
        // alone.
        Preferences::Save();
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), kind) << c.name;  // not replaced by a file
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".corrupt")) << c.name;
    }
    // The directory case ran last and is still in place, so its contents can be checked here.
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
}

TEST(Preferences, DamagedEntriesReadAsDefaultsAndTheRestStays) {
    TestSupport::ScopedDataDirectory dir;
    // The file as a whole is valid JSON, so it is not set aside. Five entries are wrong in
    // themselves: a type that is an object or a number, a value that does not fit its type, or a
    // type name with no getter.
    std::ofstream(DataDirectory::Path() / "preferences.json")
        << R"({"":{"type":{},"value":5},"n":{"type":7,"value":1},"s":{"type":"string","value":3},)"
           R"("f":{"type":"float","value":"x"},"odd":{"type":"bool","value":true},"kept":{"type":"int","value":4}})";
    Preferences::Reload();
    LogCapture log;
    for (const std::string key : {"", "n", "s", "f", "odd"}) {
        // Every key goes through all three getters, also those of a type it does not claim; the
        // macro ties a thrown exception to its key.
        EXPECT_NO_THROW({
            EXPECT_EQ(Preferences::GetString(key, "d"), "d") << key;
            EXPECT_EQ(Preferences::GetInt(key, -1), -1) << key;
            EXPECT_FLOAT_EQ(Preferences::GetFloat(key, 0.5f), 0.5f) << key;
        }) << key;
    }
    EXPECT_EQ(Preferences::GetInt("kept"), 4);
    // Fifteen reads gave five warnings, so the count depends on the entries and not on how often
    // they are asked for.
    EXPECT_EQ(log.Count(LogType::Warning), 5u);  // one line per damaged entry, when the file is read
    EXPECT_TRUE(log.Contains(LogType::Warning, "[Preferences] the entry \"\" is damaged"));
    // Setting a value rewrites the file, and the healthy entry has to be carried over into it.
    Preferences::SetInt("after", 1);
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("kept"), 4);
    EXPECT_EQ(Preferences::GetInt("after"), 1);
}
