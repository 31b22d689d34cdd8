// The game's one file layer: turns a (file name, directory) pair into a path under the
// per-application data directory and reads or writes whole files there, synchronously.
//
// Path rule: root + "/" + name when the directory is empty, else root + "/" + directory + "/" +
// name; the root is the data directory, absolute, without a trailing separator, asked for on every
// call. Names are used exactly as given. Text is written as UTF-8 behind the byte-order mark
// EF BB BF and read back with any leading mark consumed. Every save goes through a temporary file
// in the same directory, a flush and a rename, so a save cut short leaves the previous content
// whole. The layer never looks inside what it stores and never writes loaded text to a log.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Core/Event.h"
#include "Platform/Graphics/ImageCodec.h"
#include "Platform/Graphics/ImageSprite.h"

enum class E_TextureFormat : int {
    PNG = 0,
    JPG = 1,  // any non-zero value encodes as JPG
};

// What a load found at the path: nothing, the file's text, or something it could not read.
enum class E_LoadState {
    Absent,
    Loaded,
    Unreadable,
};

struct LoadedFile {
    E_LoadState state = E_LoadState::Absent;
    std::string text;    // the text when Loaded, else empty
    std::string reason;  // why it could not be read, when Unreadable
};

class SaveLoadManager {
public:
    static constexpr int JPG_QUALITY = 75;
    static constexpr std::string_view SET_ASIDE_SUFFIX = ".corrupt";

    // Every text save's outcome, with the file's full path: OnSaved once the text is on disk,
    // OnSaveFailed with the reason when it is not (the previous content then stays whole). The
    // player is told from these that progress cannot be saved.
    static Platform::Event<const std::string&> OnSaved;
    static Platform::Event<const std::string&, const std::string&> OnSaveFailed;

    // The file's text, or "" when it is missing or unreadable (the latter logged and reported).
    static std::string LoadFile(std::string_view p_file_name, std::string_view p_directory);
    // The same read, telling a missing file from one that is there but unreadable (no permission,
    // an I/O error, a directory in its place). Either way of reading protects an unreadable file:
    // until it is set aside, this run writes and deletes nothing at its path, and every save
    // refused there is reported like a failed save.
    static LoadedFile LoadFileChecked(std::string_view p_file_name, std::string_view p_directory);
    // True when the text is on disk. Otherwise false with the reason in *p_reason (when given),
    // the previous content left whole and the failure logged with its reason; nothing is thrown,
    // whether the write or the creation of the directory failed.
    static bool SaveFile(std::string_view p_file_content, std::string_view p_file_name, std::string_view p_directory,
                         std::string* p_reason = nullptr);
    // SaveFile for a secret (the credentials): the file is readable by its owner only.
    static bool SavePrivateFile(std::string_view p_file_content, std::string_view p_file_name, std::string_view p_directory,
                                std::string* p_reason = nullptr);

    static bool FileExists(std::string_view p_file_name, std::string_view p_directory);
    static bool DirectoryExists(std::string_view p_directory_name, std::string_view p_directory);
    // A missing file is not an error; a failed deletion is logged.
    static void DeleteFile(std::string_view p_file_name, std::string_view p_directory);
    // Deletes the files directly in the directory; the directory and its sub-directories stay.
    // Errors reach the caller.
    static void DeleteFilesOnDirectory(std::string_view p_directory_name, std::string_view p_directory);

    // Decodes a PNG or JPEG file into a sprite over the whole image (pivot at its centre, 100
    // pixels per unit). A missing, unreadable or undecodable file throws.
    static Platform::ImageSprite LoadSprite(std::string_view p_sprite_name, std::string_view p_directory);
    // PNG for format 0, JPEG at quality 75 for any other value; creates the directory when one is
    // named. Errors (an invalid image included) throw.
    static void SaveTexture(const Platform::RgbaImage& p_texture_to_save, std::string_view p_sprite_name,
                            std::string_view p_directory, E_TextureFormat p_format);

    // Keeps a save file that exists but was rejected by its reader, or could not be read at all:
    // renames it to name + ".corrupt" so that the next save cannot destroy it. Older copies move
    // to ".corrupt.1", ".corrupt.2" and on; the newest 5 are kept, the oldest goes first. A file
    // holding nothing beyond a byte-order mark is left alone, having nothing to keep. A directory
    // in the file's place, or a file that cannot be renamed, stays where it is and is protected
    // (see LoadFileChecked). True when a file was set aside; the log says what was kept either way.
    static bool SetAsideUnreadableFile(std::string_view p_file_name, std::string_view p_directory);
    // Whether the path holds something unreadable that this run must not write over.
    static bool IsProtectedUnreadable(const std::string& p_path);

    // The path rule.
    static std::string GetPath(std::string_view p_file_name, std::string_view p_directory);
    static std::string Root();

    static std::string _intenalRegularLoadFile(const std::string& p_path);

private:
    static LoadedFile ReadChecked(const std::string& p_path);
    static bool SaveWith(std::string_view p_file_content, std::string_view p_file_name, std::string_view p_directory,
                         std::string* p_reason, bool p_ownerOnly);

public:
    static bool _internalRegularSaveFile(std::string_view p_file_content, const std::string& p_path,
                                         std::string* p_reason = nullptr, bool p_ownerOnly = false);
};
