// Reads a JSON-lines file written by a local SDK sink: one parsed record per line, none when the
// file is missing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Core/Json.h"

namespace TestSupport {

inline std::vector<Platform::Json> ReadJsonLines(const std::filesystem::path& file) {
    std::vector<Platform::Json> records;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (auto record = Platform::ParseJson(line)) records.push_back(std::move(*record));
        else records.push_back(Platform::Json("<unparsable line>"));
    }
    return records;
}

// Success when each JSON pointer ("/keys/player_location") names a member of the record. ASSERT it
// before reading those members: indexing a missing member of a const record is undefined.
inline ::testing::AssertionResult HasMembers(const Platform::Json& p_record, std::initializer_list<const char*> p_pointers) {
    for (const char* pointer : p_pointers) {
        if (!p_record.contains(Platform::Json::json_pointer(pointer)))
            return ::testing::AssertionFailure() << "no " << pointer << " in " << Platform::DumpJson(p_record);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace TestSupport
