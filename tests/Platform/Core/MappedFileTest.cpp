#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Core/MappedFile.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {
std::string AsText(const MappedFile& file) {
    const auto bytes = file.bytes();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
}  // namespace

TEST(MappedFile, HoldsTheBytesEvenWhenTheFileIsReplacedOrDeleted) {
    TestSupport::ScopedDataDirectory scratch;
    const std::filesystem::path path = scratch.Path() / "face.ttf";
    std::ofstream(path, std::ios::binary) << std::string(10000, 'a') << "tail";
    auto file = MappedFile::Open(path.string());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->mapped());
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << "another file";  // the same name, a new file
    EXPECT_EQ(AsText(*file), std::string(10000, 'a') + "tail");
    MappedFile moved = std::move(*file);
    EXPECT_EQ(moved.bytes().size(), 10004u);
    EXPECT_TRUE(file->bytes().empty());
}

TEST(MappedFile, AnEmptyFileIsEmptyAndAMissingOneIsAnError) {
    TestSupport::ScopedDataDirectory scratch;
    std::ofstream(scratch.Path() / "empty");
    auto empty = MappedFile::Open((scratch.Path() / "empty").string());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes().empty());
    std::string error;
    EXPECT_FALSE(MappedFile::Open((scratch.Path() / "missing").string(), &error));
    EXPECT_FALSE(error.empty());
}
