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

class SaveLoadManager {
public:
    static constexpr int JPG_QUALITY = 75;

    // Every text save's outcome, with the file's full path: OnSaved once the text is on disk,
    // OnSaveFailed with the reason when it is not (the previous content then stays whole). The
    // player is told from these that progress cannot be saved.
    static Platform::Event<const std::string&> OnSaved;
    static Platform::Event<const std::string&, const std::string&> OnSaveFailed;

    // The file's text, or "" when it is missing or unreadable (the latter logged and reported).
    static std::string LoadFile(std::string_view p_file_name, std::string_view p_directory);
    // True when the text is on disk. Otherwise false with the reason in *p_reason (when given),
    // the previous content left whole and the failure logged with its reason; nothing is thrown,
    // whether the write or the creation of the directory failed.
    static bool SaveFile(std::string_view p_file_content, std::string_view p_file_name, std::string_view p_directory,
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

    // Keeps a save file that exists but was rejected by its reader: renames it to
    // name + ".corrupt" (replacing an older one) so that the next save cannot destroy it. A file
    // holding nothing beyond a byte-order mark is left alone, having nothing to keep. True when a
    // file was set aside.
    static bool SetAsideUnreadableFile(std::string_view p_file_name, std::string_view p_directory);

    // The path rule.
    static std::string GetPath(std::string_view p_file_name, std::string_view p_directory);
    static std::string Root();

    static std::string _intenalRegularLoadFile(const std::string& p_path);
    static bool _internalRegularSaveFile(std::string_view p_file_content, const std::string& p_path,
                                         std::string* p_reason = nullptr);
};
