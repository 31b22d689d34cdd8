// The backend for tests: draws nothing, keeps no pixels, and records each frame's draw calls
// (texture, blend, vertices) so that a test can check what would have been drawn, and in which
// order. Textures are numbered and remembered by size only.
#pragma once

#include <map>

#include "Platform/Graphics/RenderBackend.h"

namespace Platform {

class NullRenderBackend final : public RenderBackend {
public:
    struct DrawCall {
        TextureId texture = 0;
        BlendMode blend = BlendMode::Alpha;
        std::vector<RenderVertex> vertices;  // one entry per index, in index order
    };

    explicit NullRenderBackend(int width = 1080, int height = 1920);

    std::string_view Name() const override { return "null"; }
    int Width() const override { return _width; }
    int Height() const override { return _height; }
    void Resize(int width, int height);

    TextureId CreateTexture(int width, int height, const std::uint8_t* rgba, bool smooth) override;
    void UpdateTexture(TextureId texture, int x, int y, int width, int height, const std::uint8_t* rgba) override;
    void DestroyTexture(TextureId texture) override;

    void BeginFrame(Rgba8 clearColor, bool clear = true) override;
    void DrawTriangles(TextureId texture, BlendMode blend, const RenderVertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void EndFrame() override;
    bool ReadPixels(std::vector<std::uint8_t>&) override { return false; }

    // The calls of the frame being drawn, or of the last one once it ended.
    const std::vector<DrawCall>& Calls() const { return _calls; }
    int LiveTextures() const { return static_cast<int>(_textures.size()); }
    int TextureCreations() const { return _created; }
    // The size a live texture was made at ({0, 0} for an unknown id).
    std::pair<int, int> TextureSize(TextureId texture) const {
        const auto found = _textures.find(texture);
        return found == _textures.end() ? std::pair<int, int>{0, 0} : found->second;
    }
    int Frames() const { return _frames; }
    // Whether calls are recorded (off in benchmarks, where only the counts matter).
    void SetRecording(bool recording) { _recording = recording; }

private:
    int _width;
    int _height;
    std::map<TextureId, std::pair<int, int>> _textures;
    TextureId _nextTexture = 1;
    int _created = 0;
    int _frames = 0;
    bool _recording = true;
    std::vector<DrawCall> _calls;
};

}  // namespace Platform
