// Whole-file reads and crash-safe whole-file writes.
//
// WriteAtomically writes to a temporary file beside the target ("<name>.tmp"), flushes it to disk,
// renames it over the target and flushes the directory: a process killed at any moment leaves
// either the previous content or the new one, never a mix or a truncated file. Writers of one
// process are serialised; two processes writing the same file at once are not supported.
//
// Failures throw std::filesystem::filesystem_error (with the path and the OS reason); callers that
// must not fail catch it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

class Files {
public:
    // The bytes of the file as they are.
    static std::string ReadAll(const std::filesystem::path& file);

    // The file as UTF-8 text: a leading byte-order mark is consumed and selects the encoding
    // (UTF-8, UTF-16 LE/BE, UTF-32 LE/BE are converted); without a mark the bytes are UTF-8.
    static std::string ReadText(const std::filesystem::path& file);

    // Text of the given bytes as ReadText decodes them.
    static std::string DecodeText(std::string bytes);

    static void WriteAtomically(const std::filesystem::path& file, std::string_view bytes);

    // The temporary name WriteAtomically uses for this file (left behind only by a killed writer).
    static std::filesystem::path TemporaryPathFor(const std::filesystem::path& file);
};

}  // namespace Platform
