// Whole-file writes that never leave a half-written file: the bytes go to a temporary file in the
// same directory (".<name>.<pid>.<n>.tmp", unique to the process and the write), are flushed to
// disk, and replace the target by a rename. An interrupted write leaves the previous content whole.
//
// Reads tell a file that is absent from one that is there but cannot be read (no permission, an
// I/O error, a directory or a link loop in its place), so that a caller never takes the second for
// the first and writes over what it could not read.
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

enum class FileReadStatus {
    Absent,      // nothing at the path (or a folder on the way is missing or is a file)
    Read,        // bytes holds the whole file
    Unreadable,  // something is there that could not be read; error says why
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Absent;
    std::string bytes;
    std::string error;
};

FileReadResult ReadFileIfPresent(const std::filesystem::path& path);

// How many set-aside copies of one file are kept: the newest as "<name><suffix>", older ones as
// "<name><suffix>.1" (the next newest) up to "<name><suffix>.<kKeptCopies - 1>"; the oldest goes
// first when a new one comes.
inline constexpr int kKeptCopies = 5;

// Moves the file (or link) at path aside as "<name><suffix>", shifting older copies one number up.
// A directory in its place is never moved. False, with the reason, when nothing was moved; *keptAs
// names the new copy on success.
bool KeepAside(const std::filesystem::path& path, std::string_view suffix, std::filesystem::path* keptAs = nullptr,
               std::string* error = nullptr);

// Removes the temporaries of writes that were cut short (a killed process) from the folder and its
// direct sub-folders. Only for a process that holds the data directory's lock: no other writer can
// be half-way through one of them.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace Platform
