// Reads a JSON-lines file written by a local SDK sink: one parsed record per line, none when the
// file is missing.
#pragma once

#include <filesystem>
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

}  // namespace TestSupport
