/*
 * Holds RGBA pixels in memory and uploads them to each backend that draws them. Load reads a file
 * and passes its bytes to Decode, which ends in FromPixels; a failed read or decode logs an error
 * and returns null. Uploads are remembered by backend generation, which Bind uses to find an
 * existing id and the destructor to release it.
 */
#include "Platform/Graphics/Texture.h"

#include "Platform/Core/Assert.h"
#include "Platform/Core/Log.h"
#include "Platform/Graphics/ImageCodec.h"
#include "Platform/Runtime/AtomicFile.h"

namespace Platform {

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, bool smooth)
    : _name(std::move(name)), _width(width), _height(height), _smooth(smooth), _rgba(std::move(rgba)) {
    DECANT_ASSERT(width > 0 && height > 0, "Texture: the size must be positive");
    // Widened before multiplying, so a large picture's byte count does not overflow int.
    DECANT_ASSERT(_rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                  "Texture: give width * height * 4 bytes of RGBA");
}

Texture::~Texture() {
    for (const Upload& upload : _uploads) {
        // Looked up by generation rather than by a kept pointer, so uploads whose backend is no
        // longer found are skipped.
        if (RenderBackend* backend = RenderBackend::Find(upload.generation)) backend->DestroyTexture(upload.id);
    }
}

TexturePtr Texture::FromPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba, bool smooth) {
    return std::make_shared<const Texture>(std::move(name), width, height, std::move(rgba), smooth);
}

TexturePtr Texture::Decode(std::string name, const std::vector<std::uint8_t>& bytes, bool smooth) {
    std::string error;
    auto decoded = DecodeImage(bytes, &error);
    if (!decoded) {
        Log::Error("[Texture] Cannot decode " + name + ": " + error);
        return nullptr;
    }
    return FromPixels(std::move(name), decoded->width, decoded->height, std::move(decoded->rgba), smooth);
}

TexturePtr Texture::Load(const std::filesystem::path& file, bool smooth) {
    std::string error;
    const auto bytes = ReadWholeFile(file, &error);
    if (!bytes) {
        Log::Error("[Texture] Cannot read " + file.string() + ": " + error);
        return nullptr;
    }
    // The texture is named after the file without its folders: "art/glow.png" becomes "glow.png".
    return Decode(file.filename().string(), std::vector<std::uint8_t>(bytes->begin(), bytes->end()), smooth);
}

TexturePtr Texture::FromImage(std::string name, const RgbaImage& image, bool smooth) {
    if (!image.Valid()) {
        Log::Error("[Texture] Not a valid image: " + name);
        return nullptr;
    }
    return FromPixels(std::move(name), image.width, image.height, image.rgba, smooth);
}

TextureId Texture::Bind(RenderBackend& backend) const {
    for (const Upload& upload : _uploads) {
        if (upload.generation == backend.Generation()) return upload.id;
    }
    // Entries of backends that are gone are dropped before a new one is added, so the list does
    // not grow with each replaced backend.
    std::erase_if(_uploads, [](const Upload& upload) { return RenderBackend::Find(upload.generation) == nullptr; });
    const TextureId id = backend.CreateTexture(_width, _height, _rgba.data(), _smooth);
    // A failed upload is not remembered, so the next Bind tries again.
    if (id != 0) _uploads.push_back({backend.Generation(), id});
    return id;
}

}  // namespace Platform
