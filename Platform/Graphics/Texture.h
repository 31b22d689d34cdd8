// A picture in memory (RGBA, straight alpha) that sprites and text can draw. Uploaded to a drawing
// backend the first time it is drawn there, and released from it when the texture dies. Textures
// come from PNG or JPEG files or bytes, or are made in code at start (the glow, particle dots).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Graphics/RenderBackend.h"

namespace Platform {

struct RgbaImage;
class Texture;
using TexturePtr = std::shared_ptr<const Texture>;

class Texture {
public:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, bool smooth);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static TexturePtr FromPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba,
                                 bool smooth = true);
    static TexturePtr FromImage(std::string name, const RgbaImage& image, bool smooth = true);
    // Null (and an error line) when the data is not a PNG or JPEG image.
    static TexturePtr Decode(std::string name, const std::vector<std::uint8_t>& bytes, bool smooth = true);
    static TexturePtr Load(const std::filesystem::path& file, bool smooth = true);

    const std::string& name() const { return _name; }
    int width() const { return _width; }
    int height() const { return _height; }
    bool smooth() const { return _smooth; }
    const std::vector<std::uint8_t>& pixels() const { return _rgba; }

    // This texture's id on the backend, uploading it on first use.
    TextureId Bind(RenderBackend& backend) const;

private:
    struct Upload {
        std::uint32_t generation;
        TextureId id;
    };
    std::string _name;
    int _width;
    int _height;
    bool _smooth;
    std::vector<std::uint8_t> _rgba;
    mutable std::vector<Upload> _uploads;
};

}  // namespace Platform
