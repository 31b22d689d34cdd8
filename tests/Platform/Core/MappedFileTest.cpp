/*
 * Checks that a mapped file keeps its bytes while its path is removed and reused, that moving it
 * empties the source, and that an empty file opens while a missing one reports an error. Each test
 * works in its own scratch folder, deleted when the test ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Core/MappedFile.h"
#include <unistd.h>

using namespace Platform;

namespace {

// A folder of its own for one test, removed afterwards.
class MappedFileScratch {
public:
    MappedFileScratch()
        : _path(std::filesystem::temp_directory_path() /
                ("decant-mapped-" + std::to_string(::getpid()) + "-" + std::to_string(++_count))) {
        std::filesystem::create_directories(_path);
    }
    ~MappedFileScratch() {
        // The error_code overload reports failure without throwing, which would end the process
        // from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    // Counts folders within one process; the process id in the name separates parallel runs.
    static inline int _count = 0;
    std::filesystem::path _path;
};

std::string MappedFileText(const MappedFile& file) {
    const auto bytes = file.bytes();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
}  // namespace

TEST(MappedFile, HoldsTheBytesEvenWhenTheFileIsReplacedOrDeleted) {
    MappedFileScratch scratch;
    const std::filesystem::path path = scratch.Path() / "face.ttf";
    // The temporary stream closes at the end of this statement, so all 10004 bytes are written
    // before Open.
    std::ofstream(path, std::ios::binary) << std::string(10000, 'a') << "tail";
    auto file = MappedFile::Open(path.string());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->mapped());
    // Removing first makes the next stream create a new file; otherwise it would truncate the
    // mapped one.
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << "another file";  // the same name, a new file
    EXPECT_EQ(MappedFileText(*file), std::string(10000, 'a') + "tail");
    MappedFile moved = std::move(*file);
    EXPECT_EQ(moved.bytes().size(), 10004u);
    EXPECT_TRUE(file->bytes().empty());
}

TEST(MappedFile, AnEmptyFileIsEmptyAndAMissingOneIsAnError) {
    MappedFileScratch scratch;
    std::ofstream(scratch.Path() / "empty");
    auto empty = MappedFile::Open((scratch.Path() / "empty").string());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes().empty());
    std::string error;
    EXPECT_FALSE(MappedFile::Open((scratch.Path() / "missing").string(), &error));
    EXPECT_FALSE(error.empty());
}
