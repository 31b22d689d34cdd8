// Whole-file writes that never leave a half-written file: the bytes go to a temporary file in the
// same directory (".<name>.tmp"), are flushed to disk, and replace the target by a rename. An interrupted write
// leaves the previous content whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// False with a reason in *error when the file could not be written; the old content then stays.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr,
                         bool ownerOnly = false);
// The whole file, or nullopt when it is missing or unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace Platform
