// The setters of what is drawn ask for a frame themselves: a changed value on something seen asks
// for a full frame, the same value asks for nothing (so an idle screen rests), something that is
// not seen asks for nothing, and inside an ambient scope the ask is at the ambient rate.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/Graphics/Sprite.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Graphics/TextLabel.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/UI/AlphaGroup.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/RectTransform.h"

using namespace Platform;

namespace {

// A scene with a world branch and a UI branch, all of it active at first. Members are initialised
// in order, so app comes first and each parent stands above its children.
struct VisibleChangeScene {
    HeadlessApp app{60};
    GameObject* world = GameObject::Create("World");
    // Created before item, which makes it the first child; SetAsLastSibling then really changes
    // the order.
    GameObject* sibling = GameObject::Create("Sibling", &world->transform());
    GameObject* item = GameObject::Create("Item", &world->transform());
    // A second root that takes item over in the parent case. Switching it off later therefore
    // hides something that was drawn.
    GameObject* elsewhere = GameObject::Create("Elsewhere");
    SpriteRenderer* sprite = item->AddComponent<SpriteRenderer>();
    TextLabel* text = item->AddComponent<TextLabel>();
    UI::Canvas* canvas = UI::Canvas::Create("Canvas");
    GameObject* panel = GameObject::Create("Panel", &canvas->transform());
    UI::RectTransform* rect = panel->AddComponent<UI::RectTransform>();
    UI::Image* image = panel->AddComponent<UI::Image>();
    UI::Label* label = GameObject::Create("Label", &canvas->transform())->AddComponent<UI::Label>();
    UI::AlphaGroup* group = panel->AddComponent<UI::AlphaGroup>();
};

}  // namespace

TEST(VisibleChange, ASetterAsksForAFrameOnlyWhenItsValueChangesOnSomethingSeen) {
    VisibleChangeScene s;
    const SpritePtr circle = Sprite::Circle(1.0f);
    // The closures act on the scene by reference, so the cases share its state and their order
    // matters. Sibling order comes before the parent case, which leaves sibling an only child. The
    // cases that hide things come last, since setters on a hidden object ask for nothing.
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    // Each set writes a new value; written twice, the second time asks for nothing.
    const Case cases[] = {
        {"local position", [&] { s.item->transform().SetLocalPosition({1, 2, 0}); }},
        {"world position", [&] { s.item->transform().SetPosition({3, 2, 0}); }},
        {"rotation", [&] { s.item->transform().SetLocalRotationZ(30); }},
        {"scale", [&] { s.item->transform().SetLocalScale({2, 2, 1}); }},
        {"sibling order", [&] { s.sibling->transform().SetAsLastSibling(); }},
        {"parent", [&] { s.item->transform().SetParent(&s.elsewhere->transform()); }},
        {"sprite", [&] { s.sprite->SetSprite(circle); }},
        {"sprite colour", [&] { s.sprite->SetColor(Color::FromBytes(200, 10, 10)); }},
        {"sprite alpha", [&] { s.sprite->SetAlpha(0.5f); }},
        {"sorting order", [&] { s.sprite->SetSortingOrder(4); }},
        {"world text", [&] { s.text->SetText("3"); }},
        {"world text colour", [&] { s.text->SetColor(Color::FromBytes(0, 0, 200)); }},
        {"canvas order", [&] { s.canvas->SetSortingOrder(2); }},
        {"UI rectangle", [&] { s.rect->SetAnchoredPosition({10, 20}); }},
        {"UI image colour", [&] { s.image->SetColor(Color::FromBytes(0, 200, 0)); }},
        {"UI tint", [&] { s.image->SetTint(Color::FromBytes(100, 100, 100)); }},
        {"UI label text", [&] { s.label->SetText("LEVEL 3"); }},
        {"group alpha", [&] { s.group->SetAlpha(0.25f); }},
        {"activity", [&] { s.elsewhere->SetActive(false); }},
        {"enabled", [&] { s.image->SetEnabled(false); }},
    };
    // Lets the new scene run a frame before anything is measured.
    s.app.AdvanceFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Take returns what has been asked for and clears it, so requests left from the setup or
        // the case before do not count here.
        FrameDemand::Take();
        c.set();
        EXPECT_EQ(FrameDemand::Take(), FrameNeed::Full);
        // The same closure writes the value that is already there, so the setter has to compare
        // before it asks.
        c.set();
        EXPECT_EQ(FrameDemand::Take(), FrameNeed::None);
    }
}

TEST(VisibleChange, WhatIsNotSeenAsksForNothingAndAnAmbientScopeAsksAtTheAmbientRate) {
    VisibleChangeScene s;
    s.app.AdvanceFrames(1);
    // Hides item through its parent, while the image is hidden by its own switch below; both ways
    // of being unseen are covered. The label stays visible for the second half.
    s.world->SetActive(false);
    s.image->SetEnabled(false);
    // Hiding something visible is itself a change that asks for a frame, so that request is
    // dropped first.
    FrameDemand::Take();
    s.item->transform().SetLocalPosition({5, 5, 0});
    s.sprite->SetColor(Color::FromBytes(1, 2, 3));
    s.text->SetText("hidden");
    s.image->SetColor(Color::FromBytes(4, 5, 6));
    EXPECT_EQ(FrameDemand::Take(), FrameNeed::None);

    {
        // The scope lasts to the closing brace. The label setter after it asks for a full frame
        // again, which shows that the ambient rate does not stick.
        const FrameDemand::AmbientScope ambient;
        s.label->SetText("a bubble rises");
        EXPECT_EQ(FrameDemand::Take(), FrameNeed::Ambient);
    }
    s.label->SetText("a pour");
    EXPECT_EQ(FrameDemand::Take(), FrameNeed::Full);
}
