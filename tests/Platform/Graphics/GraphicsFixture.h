// A headless app drawing on the null backend (or the software one), with helpers to find what a
// frame drew: each test renderer gets its own colour, so its triangles can be told apart.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/NullRenderBackend.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Transform.h"

namespace TestSupport {

class GraphicsFixture : public ::testing::Test {
protected:
    explicit GraphicsFixture(int width = 1000, int height = 1000,
                             Platform::HeadlessRenderer kind = Platform::HeadlessRenderer::Null) {
        auto presentation = std::make_unique<Platform::HeadlessPresentation>(width, height, kind);
        presentation_ = presentation.get();
        app.SetBackend(std::move(presentation));
        Platform::GameObject* cameraObject = Platform::GameObject::Create("camera");
        camera = cameraObject->AddComponent<Platform::Camera>();
        camera->SetOrthographicSize(5.0f);
    }

    Platform::NullRenderBackend& null() { return static_cast<Platform::NullRenderBackend&>(*presentation_->renderer()); }

    Platform::SpriteRenderer* AddSprite(Platform::SpritePtr sprite, Platform::Color color, int order,
                                        Platform::Transform* parent = nullptr) {
        Platform::GameObject* object = Platform::GameObject::Create("sprite", parent);
        auto* renderer = object->AddComponent<Platform::SpriteRenderer>();
        renderer->SetSprite(std::move(sprite));
        renderer->SetColor(color);
        renderer->SetSortingOrder(order);
        renderer->SetAntialiased(false);
        return renderer;
    }

    // Pixel area of the triangles drawn in a colour (by its red channel) in the last frame.
    double AreaDrawnIn(std::uint8_t red) {
        double area = 0;
        for (const auto& call : null().Calls()) {
            for (std::size_t i = 0; i + 2 < call.vertices.size(); i += 3) {
                const auto& a = call.vertices[i];
                const auto& b = call.vertices[i + 1];
                const auto& c = call.vertices[i + 2];
                if (a.color.r != red) continue;
                area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
            }
        }
        return area;
    }

    Platform::HeadlessApp app{60.0};
    Platform::HeadlessPresentation* presentation_ = nullptr;
    Platform::Camera* camera = nullptr;
};

}  // namespace TestSupport
