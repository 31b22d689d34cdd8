/*
 * Moves whole files between memory and the data directory: text behind a byte-order mark, images
 * as plain encoded bytes. Text loads end in ReadChecked and text saves in
 * _internalRegularSaveFile, and the two are tied together by a process-wide set of protected
 * paths: a load that finds something it cannot read adds the path, and text saves and DeleteFile
 * then refuse it until SetAsideUnreadableFile has renamed the file. Text loads and saves report
 * failure through return values, log lines and events, whereas the image methods and
 * DeleteFilesOnDirectory throw.
 */
#include "Scripts/Data/SaveLoadManager.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <span>
#include <stdexcept>
#include <system_error>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Core/TextEncoding.h"
#include "Platform/Runtime/AtomicFile.h"

using Platform::Log;

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kByteOrderMark = Platform::kUtf8ByteOrderMark;

fs::path PathOf(const std::string& path) { return fs::path(path); }

// Throws instead of returning empty bytes, so a failed read cannot pass for an empty file. The
// error code is io_error whatever the cause; the real reason is only in the message.
std::string ReadBytes(const fs::path& p_path) {
    std::string reason;
    std::optional<std::string> bytes = Platform::ReadWholeFile(p_path, &reason);
    if (!bytes) throw fs::filesystem_error(reason, p_path, std::make_error_code(std::errc::io_error));
    return std::move(*bytes);
}

void WriteBytes(const fs::path& p_path, std::string_view p_bytes) {
    std::string reason;
    if (!Platform::WriteFileAtomically(p_path, p_bytes, &reason)) {
        throw fs::filesystem_error(reason, p_path, std::make_error_code(std::errc::io_error));
    }
}

// Paths found present but unreadable this run and not yet set aside: what they hold was never
// read, so nothing may replace or delete it.
struct ProtectedPaths {
    // Guards every access to paths; Protect, Unprotect and IsProtectedUnreadable each take it for
    // one set operation.
    std::mutex mutex;
    std::set<std::string> paths;
};

// Built on first use, so a load or save made during static initialisation already finds a
// constructed set.
ProtectedPaths& Protected() {
    static ProtectedPaths paths;
    return paths;
}

// Paths are compared character by character, so an entry only matches a later save or delete that
// spells the path the same way, as GetPath does. Adding a path twice has no further effect.
void Protect(const std::string& p_path) {
    std::lock_guard lock(Protected().mutex);
    Protected().paths.insert(p_path);
}

void Unprotect(const std::string& p_path) {
    std::lock_guard lock(Protected().mutex);
    Protected().paths.erase(p_path);
}

constexpr std::string_view kProtectedReason = "the file there could not be read and is kept as it is";

// Writes the bytes without a byte-order mark, which would hide an image's signature from its
// decoder. Raises neither OnSaved nor OnSaveFailed; errors are thrown to the caller.
void SaveBytes(std::string_view bytes, std::string_view p_name, std::string_view p_directory) {
    if (!p_directory.empty() && !SaveLoadManager::DirectoryExists(p_directory, {})) {
        fs::create_directories(PathOf(SaveLoadManager::GetPath(p_directory, {})));
    }
    WriteBytes(PathOf(SaveLoadManager::GetPath(p_name, p_directory)), bytes);
}

}  // namespace

Platform::Event<const std::string&> SaveLoadManager::OnSaved;
Platform::Event<const std::string&, const std::string&> SaveLoadManager::OnSaveFailed;

// Normalises the text without looking at the disk: /data/./game/ becomes /data/game. Forward
// slashes are used on every platform, so the result can be joined with '/' and used as a key. The
// length test keeps a root of "/" from being stripped to nothing.
std::string SaveLoadManager::Root() {
    std::string root = fs::absolute(Platform::DataDirectory::Path()).lexically_normal().generic_string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

// With the root /data/game, the name a.json and the directory levels give
// /data/game/levels/a.json. To get the path of a directory itself, callers pass it as the file
// name with an empty directory, which leaves no trailing slash.
std::string SaveLoadManager::GetPath(std::string_view p_file_name, std::string_view p_directory) {
    std::string path = Root();
    path += '/';
    if (!p_directory.empty()) {
        path += p_directory;
        path += '/';
    }
    path += p_file_name;
    return path;
}

std::string SaveLoadManager::LoadFile(std::string_view p_file_name, std::string_view p_directory) {
    return _intenalRegularLoadFile(GetPath(p_file_name, p_directory));
}

// Drops the state, so a missing, an unreadable and an empty file all give "". An unreadable one is
// still protected on the way; callers that must tell these cases apart need LoadFileChecked.
std::string SaveLoadManager::_intenalRegularLoadFile(const std::string& p_path) { return ReadChecked(p_path).text; }

LoadedFile SaveLoadManager::LoadFileChecked(std::string_view p_file_name, std::string_view p_directory) {
    return ReadChecked(GetPath(p_file_name, p_directory));
}

LoadedFile SaveLoadManager::ReadChecked(const std::string& p_path) {
    LoadedFile loaded;
    try {
        Platform::FileReadResult read = Platform::ReadFileIfPresent(PathOf(p_path));
        // A missing file leaves before anything is protected or reported, so the first save can
        // create it.
        if (read.status == Platform::FileReadStatus::Absent) return loaded;
        if (read.status == Platform::FileReadStatus::Read) {
            Log::Info("[SaveLoadManager][_internalRegularLoadFile] Loading file " + p_path);
            loaded.state = E_LoadState::Loaded;
            loaded.text = Platform::DecodeText(read.bytes);
            return loaded;
        }
        loaded.reason = read.error.empty() ? "unknown error" : read.error;
    } catch (const std::exception& error) {
        loaded.reason = error.what();
    }
    // An exception thrown while decoding also arrives here, after the state was already set to
    // Loaded, so both state and text are reset.
    loaded.state = E_LoadState::Unreadable;
    loaded.text.clear();
    // Comes before the reporting below, so the path is already protected whatever those calls do.
    Protect(p_path);
    const std::string line = "[SaveLoadManager][_intenalRegularLoadFile] Tried to load file " + p_path + " but it was an exception";
    FirebaseManager::CrashlyticsLog(line);
    Log::Error(line);
    FirebaseManager::CrashlyticsLogException(std::runtime_error(loaded.reason));
    Log::Warning("[SaveLoadManager][LoadFile] " + loaded.reason + ": " + p_path +
                 " is kept as it is, and nothing is written over it unless it is set aside");
    return loaded;
}

bool SaveLoadManager::IsProtectedUnreadable(const std::string& p_path) {
    std::lock_guard lock(Protected().mutex);
    return Protected().paths.count(p_path) > 0;
}

bool SaveLoadManager::SaveFile(std::string_view p_file_content, std::string_view p_file_name, std::string_view p_directory,
                               std::string* p_reason) {
    return SaveWith(p_file_content, p_file_name, p_directory, p_reason, false);
}

bool SaveLoadManager::SavePrivateFile(std::string_view p_file_content, std::string_view p_file_name,
                                      std::string_view p_directory, std::string* p_reason) {
    return SaveWith(p_file_content, p_file_name, p_directory, p_reason, true);
}

// Creates a missing directory before the write, because the temporary file is made in that same
// directory. A failure here never reaches _internalRegularSaveFile, so this method logs it, fills
// *p_reason and raises OnSaveFailed itself.
bool SaveLoadManager::SaveWith(std::string_view p_file_content, std::string_view p_file_name, std::string_view p_directory,
                               std::string* p_reason, bool p_ownerOnly) {
    if (!p_directory.empty() && !DirectoryExists(p_directory, {})) {
        const std::string directory = GetPath(p_directory, {});
        std::error_code error;
        // The overload with an error code reports failure without throwing, which keeps the
        // promise that a save only returns false.
        fs::create_directories(PathOf(directory), error);
        if (error) {
            const std::string reason = "cannot create the directory " + directory + ": " + error.message();
            Log::Error("[SaveLoadManager][SaveFile] Tried to save file " + GetPath(p_file_name, p_directory) +
                       " but it was an exception: " + reason);
            if (p_reason) *p_reason = reason;
            OnSaveFailed.Raise(GetPath(p_file_name, p_directory), reason);
            return false;
        }
    }
    return _internalRegularSaveFile(p_file_content, GetPath(p_file_name, p_directory), p_reason, p_ownerOnly);
}

bool SaveLoadManager::_internalRegularSaveFile(std::string_view p_file_content, const std::string& p_path,
                                               std::string* p_reason, bool p_ownerOnly) {
    std::string reason;
    // Checked before any write because a rename can replace a file that cannot itself be read: on
    // POSIX systems it needs rights on the directory, not on the file. Without this test a save
    // could destroy content nobody has seen.
    if (IsProtectedUnreadable(p_path)) {
        reason = std::string(kProtectedReason);
        Log::Error("[SaveLoadManager][_internalRegularSaveFile] Not saving file " + p_path + ": " + reason);
        if (p_reason) *p_reason = reason;
        OnSaveFailed.Raise(p_path, reason);
        return false;
    }
    try {
        Log::Info("[SaveLoadManager][_internalRegularSaveFile] Saving file " + p_path);
        std::string bytes;
        bytes.reserve(kByteOrderMark.size() + p_file_content.size());
        // Even empty content produces a file holding just the mark, which SetAsideUnreadableFile
        // treats as nothing worth keeping.
        bytes.append(kByteOrderMark).append(p_file_content);
        if (Platform::WriteFileAtomically(PathOf(p_path), bytes, &reason, p_ownerOnly)) {
            OnSaved.Raise(p_path);
            return true;
        }
    } catch (const std::exception& error) {
        reason = error.what();
    }
    // Gives listeners and the caller a non-empty reason even if the writer supplied none. On
    // success *p_reason is left untouched, so callers should look at it only after false.
    if (reason.empty()) reason = "unknown error";
    Log::Error("[SaveLoadManager][_internalRegularSaveFile] Tried to save file " + p_path + " but it was an exception: " + reason);
    if (p_reason) *p_reason = reason;
    OnSaveFailed.Raise(p_path, reason);
    return false;
}

bool SaveLoadManager::FileExists(std::string_view p_file_name, std::string_view p_directory) {
    const std::string path = GetPath(p_file_name, p_directory);
    try {
        // Follows symbolic links and is true for regular files only, so false does not mean the
        // path is free: a directory may be there, or the check itself may have failed and been
        // logged.
        return fs::is_regular_file(PathOf(path));
    } catch (const std::exception& error) {
        Log::Error("[SaveLoadManager][FileExists] Tried to check if file " + path + " existed but it was an exception: " +
                   error.what());
        return false;
    }
}

bool SaveLoadManager::DirectoryExists(std::string_view p_directory_name, std::string_view p_directory) {
    const std::string path = GetPath(p_directory_name, p_directory);
    try {
        return fs::is_directory(PathOf(path));
    } catch (const std::exception&) {
        Log::Error("[SaveLoadManager][DirectoryExists] Tried to check if directory " + path + " existed but it was an exception");
        return false;
    }
}

void SaveLoadManager::DeleteFile(std::string_view p_file_name, std::string_view p_directory) {
    const std::string path = GetPath(p_file_name, p_directory);
    if (IsProtectedUnreadable(path)) {
        Log::Error("[SaveLoadManager][DeleteFile] Not deleting file " + path + ": " + std::string(kProtectedReason));
        return;
    }
    try {
        // Looks at the entry itself without following a symbolic link, so a link whose target is
        // gone still counts as existing and is removed; fs::remove likewise deletes the link, not
        // its target.
        const fs::file_status status = fs::symlink_status(PathOf(path));
        if (!fs::exists(status)) return;
        // fs::remove would take an empty directory as well; only files are this layer's to delete.
        if (fs::is_directory(status)) {
            // Thrown only to reach the handler below, so a directory is logged like any other
            // failed deletion.
            throw fs::filesystem_error("is a directory", PathOf(path), std::make_error_code(std::errc::is_a_directory));
        }
        fs::remove(PathOf(path));
    } catch (const std::exception&) {
        Log::Error("[SaveLoadManager][DeleteFile] Tried to delete file " + path + " but it was an exception");
    }
}

void SaveLoadManager::DeleteFilesOnDirectory(std::string_view p_directory_name, std::string_view p_directory) {
    const fs::path directory = PathOf(GetPath(p_directory_name, p_directory));
    if (!fs::is_directory(directory)) return;
    // The paths are collected first because deleting entries during the iteration leaves it
    // unspecified whether the iterator still reports them. If a removal throws, the files before
    // it are already gone and the rest stay.
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        if (!entry.is_directory()) files.push_back(entry.path());
    }
    for (const fs::path& file : files) fs::remove(file);
}

Platform::ImageSprite SaveLoadManager::LoadSprite(std::string_view p_sprite_name, std::string_view p_directory) {
    const fs::path path = PathOf(GetPath(p_sprite_name, p_directory));
    const std::string bytes = ReadBytes(path);
    std::string reason;
    auto image = Platform::DecodeImage(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &reason);
    if (!image) throw std::runtime_error("cannot decode image " + path.generic_string() + ": " + reason);
    // The pixels are moved, not copied, into an image with shared ownership, so the sprite does
    // not depend on this function's locals.
    return Platform::ImageSprite::WholeImage(std::make_shared<const Platform::RgbaImage>(std::move(*image)));
}

void SaveLoadManager::SaveTexture(const Platform::RgbaImage& p_texture_to_save, std::string_view p_sprite_name,
                                  std::string_view p_directory, E_TextureFormat p_format) {
    const std::vector<std::uint8_t> encoded = p_format == E_TextureFormat::PNG
                                                  ? Platform::EncodePng(p_texture_to_save)
                                                  : Platform::EncodeJpeg(p_texture_to_save, JPG_QUALITY);
    // An empty result is the encoder's sign of failure. Throwing here, before the disk is touched,
    // leaves an earlier file of that name as it was.
    if (encoded.empty()) {
        throw std::invalid_argument("cannot encode an image of " + std::to_string(p_texture_to_save.width) + " x " +
                                    std::to_string(p_texture_to_save.height) + " with " +
                                    std::to_string(p_texture_to_save.rgba.size()) + " bytes");
    }
    SaveBytes(std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()), p_sprite_name, p_directory);
}

// Renames the file out of the way and lifts the protection, so that the next save can start a new
// file at the path. False covers both nothing to keep and a failed rename; IsProtectedUnreadable
// tells whether the path is now blocked.
bool SaveLoadManager::SetAsideUnreadableFile(std::string_view p_file_name, std::string_view p_directory) {
    const std::string path = GetPath(p_file_name, p_directory);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(PathOf(path), error);
    if (error || !fs::exists(status)) return false;
    // The size test limits the read to files no longer than the mark. An empty file or one with
    // only the mark is left alone, while one holding the two bytes {} is read, found to differ and
    // set aside. If the size or the content cannot be had, the file goes on to be set aside as
    // well.
    if (fs::is_regular_file(status) && fs::file_size(PathOf(path), error) <= kByteOrderMark.size() && !error) {
        const Platform::FileReadResult read = Platform::ReadFileIfPresent(PathOf(path));
        if (read.status == Platform::FileReadStatus::Read && (read.bytes.empty() || read.bytes == kByteOrderMark)) return false;
    }
    fs::path keptAs;
    std::string reason;
    if (!Platform::KeepAside(PathOf(path), SET_ASIDE_SUFFIX, &keptAs, &reason)) {
        // The file may have been readable but rejected by its reader, and so not protected yet;
        // without this the next save would overwrite the only copy.
        Protect(path);
        const std::string line = "[SaveLoadManager][SetAsideUnreadableFile] Could not keep unreadable file " + path + " as " + path +
                                 std::string(SET_ASIDE_SUFFIX) + " (" + reason + "): it is kept as it is and nothing is written there";
        FirebaseManager::CrashlyticsLog(line);
        Log::Error(line);
        return false;
    }
    // Only after the rename has succeeded, since from here on saves may write to the path again.
    Unprotect(path);
    const std::string line = "[SaveLoadManager][SetAsideUnreadableFile] Kept unreadable file " + path + " as " + keptAs.generic_string();
    FirebaseManager::CrashlyticsLog(line);
    Log::Warning(line);
    return true;
}
