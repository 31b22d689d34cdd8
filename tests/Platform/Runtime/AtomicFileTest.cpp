/*
 * Seeds a data root with half-written temporaries and finished files, sweeps it once with
 * RemoveStaleTemporaries, and checks by name which ones are left.
 */
#include "Platform/Runtime/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Support/ScopedDataDirectory.h"

namespace fs = std::filesystem;

TEST(AtomicFile, StaleTemporariesOfCutShortWritesAreRemovedAndNothingElse) {
    TestSupport::ScopedDataDirectory dir;
    const fs::path root = dir.Path();
    fs::create_directories(root / "Data" / "deeper");
    const fs::path stale[] = {root / "Data" / ".playerProgress.4242.7.tmp", root / "Data" / ".playerProgress.tmp",
                              root / ".preferences.json.99.1.tmp"};
    // Each survivor lacks one trait of a stale file: playerProgress has no leading dot and no
    // .tmp, notes.tmp has no dot, and .other.1.1.tmp lies two folders below the root, deeper than
    // any file the sweep must remove.
    const fs::path kept[] = {root / "Data" / "playerProgress", root / "Data" / "notes.tmp",
                             root / "Data" / "deeper" / ".other.1.1.tmp"};
    for (const auto& file : stale) std::ofstream(file) << "half";
    for (const auto& file : kept) std::ofstream(file) << "whole";
    Platform::RemoveStaleTemporaries(root);
    for (const auto& file : stale) EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
}
