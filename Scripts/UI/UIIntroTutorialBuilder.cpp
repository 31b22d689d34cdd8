/*
 * Assembles the tutorial's object trees in code and wires them to the components that drive them.
 * The overlay builder makes the instruction line under the canvas, then calls the elements builder
 * for the hand and marker templates, which form a separate root in the scene. The hand, its mover
 * and the text holder start inactive, so nothing shows until a tutorial starts.
 */
#include "Scripts/UI/UIIntroTutorialBuilder.h"

#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/Art/TutorialHandArt.h"
#include "Scripts/Art/TutorialMarkerArt.h"
#include "Scripts/UI/IntroTutorial3dElements.h"
#include "Scripts/UI/UIIntroTutorial.h"

using namespace Platform;

namespace {

// Returns a recipe, so the sprite function runs only when a marker is made. The name is captured
// as a bare pointer and must outlive the recipe; both callers pass string literals. Each marker
// starts inactive, and whoever asks for it must switch it on.
IntroTutorial3dElements::MarkerTemplate MarkerTemplate(const char* p_name, SpritePtr (*p_sprite)()) {
    return [p_name, p_sprite](Transform& p_parent) {
        GameObject* marker = GameObject::Create(p_name, &p_parent);
        auto* renderer = marker->AddComponent<SpriteRenderer>();
        renderer->SetSprite(p_sprite());
        renderer->SetSortingOrder(IntroTutorialLook::SORTING_ORDER);
        marker->SetActive(false);
        return marker;
    };
}

}  // namespace

IntroTutorial3dElements& BuildIntroTutorial3dElements() {
    GameObject* root = GameObject::Create("IntroTutorial3dElements");
    auto* elements = root->AddComponent<IntroTutorial3dElements>();

    // Two levels keep movement apart from pose: the mover carries the position, while the child
    // holds the tilt, which moving the parent leaves untouched.
    GameObject* mover = GameObject::Create("HandMovement", &root->transform());
    GameObject* hand = GameObject::Create("Hand", &mover->transform());
    auto* sprite = hand->AddComponent<SpriteRenderer>();
    // Ten above the markers' order, so the hand is drawn over a cross or check where they overlap.
    sprite->SetSortingOrder(IntroTutorialLook::SORTING_ORDER + 10);
    // Leaning a little, as a hand reaching in from the lower right does.
    hand->transform().SetLocalRotationZ(10.0f);
    hand->SetActive(false);
    mover->SetActive(false);

    elements->handMovementTransform = &mover->transform();
    elements->handObject = hand;
    elements->handSprite = sprite;
    // The function itself is handed over, not its result; no hand sprite is set during the build.
    elements->handPicture = TutorialHandArt::Sprite;
    elements->crossTemplate = MarkerTemplate("TutorialCross", TutorialMarkerArt::CrossSprite);
    elements->checkTemplate = MarkerTemplate("TutorialCheck", TutorialMarkerArt::CheckSprite);
    return *elements;
}

UIIntroTutorial& BuildIntroTutorialOverlay(GameObject& canvasRoot) {
    GameObject* object = GameObject::Create("IntroTutorial", &canvasRoot.transform());
    object->AddComponent<UI::RectTransform>()->Stretch();
    auto* tutorial = object->AddComponent<UIIntroTutorial>();

    GameObject* holder = GameObject::Create("InstructionsHolder", &object->transform());
    holder->AddComponent<UI::RectTransform>()->Place({0.5f, 1.0f}, {0.5f, 0.5f}, {0, -IntroTutorialLook::TOP_OFFSET},
                                                      IntroTutorialLook::LINE_SIZE);
    GameObject* labelObject = GameObject::Create("InstructionsLabel", &holder->transform());
    labelObject->AddComponent<UI::RectTransform>()->Stretch();
    auto* label = labelObject->AddComponent<UI::Label>();
    label->SetFontSize(IntroTutorialLook::FONT_SIZE);
    // Alpha zero matches the value from which ShowInstructions starts its fade.
    label->SetColor(Color(1, 1, 1, 0));
    label->SetShadow(Color(0.02f, 0.0f, 0.1f, 0.6f), {0, -4}, 6.0f);
    // The line only informs, so it must not catch touches aimed at what lies beneath it.
    label->SetRaycastTarget(false);
    holder->SetActive(false);

    tutorial->instructionsHolder = holder;
    tutorial->instructionsLabel = label;
    // Built without a parent, so the canvas does not carry these objects along; their persistence
    // has to be set separately.
    IntroTutorial3dElements& elements = BuildIntroTutorial3dElements();
    tutorial->tutorial3dElements = &elements;
    // An overlay kept across scene loads keeps its pieces among the flasks too.
    if (canvasRoot.transform().root().gameObject().persistent()) DontDestroyOnLoad(&elements.gameObject());
    return *tutorial;
}
