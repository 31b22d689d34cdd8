/*
 * Builds the game's overlay in code: one canvas that outlives scene loads, a dark underlay, and a
 * safe-area container holding the title, buttons, result screen, tutorial, hint and settings.
 * Small helpers make rectangles, labels, panels and buttons; the larger builders combine them and
 * store the results in the canvas manager and the controllers, which drive them later. Order
 * matters twice: later siblings draw over earlier ones, and the hint builder reads the title,
 * restart button and badges that earlier builders left behind.
 */
#include "Scripts/Scenes/GameCanvas.h"

#include <string>
#include <utility>
#include <vector>

#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/UI/AlphaGroup.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasRaycaster.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/UIParticleBurst.h"
#include "Scripts/Art/HintIconArt.h"
#include "Scripts/Art/OverlayIcons.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/FlaskData.h"
#include "Scripts/GameManager.h"
#include "Scripts/NotchSafeArea.h"
#include "Scripts/UI/KeyboardShortcuts.h"
#include "Scripts/UI/LoadingIcon.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Scripts/UI/TabletCanvasScallerModifier.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIHintController.h"
#include "Scripts/UI/UIIntroTutorial.h"
#include "Scripts/UI/UIIntroTutorialBuilder.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UIResultScreenController.h"
#include "Scripts/UI/UISettingsPanel.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Scripts/Util/MultiTargetButton.h"
#include "Scripts/Util/MultiTargetButtonConfigs.h"

using namespace Platform;
using OverlayIcons::AddImage;

namespace {

const Color kTextShadow{0.03f, 0.0f, 0.12f, 0.6f};
const Color kDropShadow{0.02f, 0.0f, 0.08f, 0.45f};

// The pivot is the rectangle's centre, so p_position runs from the anchor point to the centre,
// with y upwards. Anchor {0.5, 1} with y -100 puts the centre 100 units below the parent's top
// edge.
UI::RectTransform* AddRect(const char* p_name, Transform& p_parent, Vec2 p_anchor, Vec2 p_position, Vec2 p_size) {
    GameObject* object = GameObject::Create(p_name, &p_parent);
    auto* rect = object->AddComponent<UI::RectTransform>();
    rect->Place(p_anchor, {0.5f, 0.5f}, p_position, p_size);
    return rect;
}

UI::Label* AddLabel(const char* p_name, Transform& p_parent, Vec2 p_position, Vec2 p_size, const std::string& p_text,
                    float p_fontSize) {
    UI::RectTransform* rect = AddRect(p_name, p_parent, {0.5f, 0.5f}, p_position, p_size);
    auto* label = rect->gameObject().AddComponent<UI::Label>();
    label->SetText(p_text);
    label->SetFontSize(p_fontSize);
    // The shadow grows with the text: font size 50 gives an offset of 3 units down and a last
    // argument of 4.
    label->SetShadow(kTextShadow, {0, -p_fontSize * 0.06f}, p_fontSize * 0.08f);
    return label;
}

// Leaves Initialize to the caller, which first sets the ease, duration or fade it wants. The
// distance is of use to the types that move; the pop-up callers leave it at its default.
UIElementAnimation* AddAppear(GameObject& p_object, E_ElementAppearAnimationType p_type, float p_distance = 300.0f) {
    auto* anim = p_object.AddComponent<UIElementAnimation>();
    anim->animationType = p_type;
    anim->_movingDistance = p_distance;
    return anim;
}

// A button whose every image tints and whose texts dim with its state, squashing while pressed.
MultiTargetButton* MakeButton(GameObject& p_object, UI::Image& p_hitArea, float p_lockSeconds) {
    auto* button = p_object.AddComponent<MultiTargetButton>();
    auto* configs = p_object.AddComponent<MultiTargetButtonConfigs>();
    configs->pressEffect = MultiTargetButtonConfigs::E_ButtonEffects::Pressed;
    configs->disableTimeAfterClick = p_lockSeconds;
    // The lists are filled once, from the children that exist now, inactive ones included.
    // Whatever should tint with the button must be added before this call, and whatever should
    // not, such as a spinner, after it.
    for (UI::Image* image : p_object.GetComponentsInChildren<UI::Image>(true)) configs->targetImageList.push_back(image);
    for (UI::Label* label : p_object.GetComponentsInChildren<UI::Label>(true)) configs->targetTextList.push_back(label);
    p_hitArea.SetRaycastTarget(true);
    button->SetTargetGraphic(&p_hitArea);
    UI::ColorBlock colors;
    colors.highlightedColor = Color::FromBytes(250, 250, 255);
    colors.pressedColor = Color::FromBytes(205, 205, 225);
    colors.selectedColor = Color::White();
    // The fourth value lowers the alpha as well, so a disabled button turns both darker and more
    // transparent.
    colors.disabledColor = Color::FromBytes(150, 150, 170, 150);
    colors.fadeDuration = 0.1f;
    button->SetColors(colors);
    button->targetConfigs = configs;
    return button;
}

// A glossy rounded panel with a drop shadow: the body of every button and card.
UI::Image* AddPanel(Transform& p_parent, Vec2 p_size, float p_radius, Color p_bottom, Color p_top) {
    // Siblings draw in the order they are added: shadow, rim, face, gloss. Content the caller adds
    // afterwards lies on top of them all.
    AddImage("shadow", p_parent, {0, -12}, p_size, kDropShadow, p_radius);
    // Eight units more in each direction leaves a border of 4 on every side, and the radius grows
    // by the same 4 so that the corners stay parallel to the face's.
    AddImage("rim", p_parent, {0, 0}, p_size + Vec2{8, 8}, Color(1, 1, 1, 0.22f), p_radius + 4);
    UI::Image* panel = AddImage("panel", p_parent, {0, 0}, p_size, Color::White(), p_radius);
    panel->SetVerticalGradient(p_bottom, p_top);
    // The gloss stays within the upper half. On a panel 200 high it is 88 high and centred 48
    // above the middle, so it covers 4 to 92 of the 100 units there, with 12 units free at each
    // side.
    AddImage("gloss", p_parent, {0, p_size.y * 0.24f}, {p_size.x - 24, p_size.y * 0.44f}, Color(1, 1, 1, 0.15f),
             p_radius * 0.8f);
    // The face is returned because callers use it as the button's hit area.
    return panel;
}

// What differs between the item buttons. The type also decides whether a button gets a count badge
// and a spinner. Note the colour order: top comes before bottom here, while AddPanel takes the
// bottom first.
struct ItemButtonLook {
    const char* name;
    OverlayIcon icon;
    E_ItemButtonType type;
    Color top, bottom;
};

// Returns the button's controller, hands its appear animation back through p_anim and appends its
// badge ring to p_badges. A restart button adds nothing to p_badges, and its controller gets
// neither an amount label nor a loading icon.
UIItemElementController* BuildItemButton(Transform& p_parent, float p_x, const ItemButtonLook& p_look,
                                         UIElementAnimation*& p_anim, std::vector<Handle<UI::RectTransform>>& p_badges) {
    const float size = GameCanvas::kItemButtonSize;
    UI::RectTransform* root = AddRect(p_look.name, p_parent, {0.5f, 1.0f}, {p_x, -GameCanvas::kItemButtonsFromTop},
                                      {size, size});
    GameObject& object = root->gameObject();
    UI::Image* panel = AddPanel(root->transform(), {size, size}, 48, p_look.bottom, p_look.top);
    GameObject* iconRoot = GameObject::Create("icon", &root->transform());
    iconRoot->AddComponent<UI::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 120});
    OverlayIcons::Build(iconRoot->transform(), p_look.icon);

    auto* element = object.AddComponent<UIItemElementController>();
    element->buttonType = p_look.type;
    if (p_look.type != E_ItemButtonType::restart) {
        UI::Image* ring = AddImage("badgeRing", root->transform(), {66, 66}, {76, 76}, Color::White(), 38);
        // The ring is recorded rather than the face because it is the outer edge: 76 units against
        // 64. Centred 66 above the button's middle, it reaches up to 66 + 38 = 104.
        p_badges.emplace_back(ring->GetComponent<UI::RectTransform>());
        UI::Image* badge = AddImage("badge", root->transform(), {66, 66}, {64, 64}, Color::White(), 32);
        badge->SetVerticalGradient(Color::FromBytes(225, 40, 90), Color::FromBytes(255, 100, 130));
        UI::Label* count = AddLabel("badgeLabel", root->transform(), {66, 67}, {64, 64}, "0", 32);
        count->SetShadow(Color(0, 0, 0, 0.3f), {0, -2}, 0);
        element->itemAmountLabel = count;
    }
    // No lock after a click: each tap is one use of the item, and a lock would make a button
    // that waits for an ad take taps again when the lock ends.
    MultiTargetButton* button = MakeButton(object, *panel, 0.0f);
    element->button = button;
    if (p_look.type != E_ItemButtonType::restart) {
        // The spinner covers the icon while the button waits for an ad; it is not one of the
        // button's tinted targets, so the waiting (non-interactable) button does not dim it.
        UI::Image* backdrop =
            AddImage("LoadingIcon", root->transform(), {0, 0}, {132, 132}, Color(0.06f, 0.03f, 0.16f, 0.88f), 66);
        GameObject& loading = backdrop->gameObject();
        UI::Image* arc =
            AddImage("spinner", loading.transform(), {0, 0}, {92, 92}, Color::White(), 0, OverlayIcons::SpinnerArc(92, 13));
        auto* icon = loading.AddComponent<LoadingIcon>();
        icon->iconImage = arc;
        loading.SetActive(false);
        element->waitingForAdLoadingIcon = &loading;
    }
    // The click holds a handle, not a raw pointer, so a click after the controller is gone does
    // nothing.
    button->onClick.AddForever([handle = Handle<UIItemElementController>(element)] {
        if (UIItemElementController* e = handle.get()) e->ItemButtonClicked();
    });
    p_anim = AddAppear(object, E_ElementAppearAnimationType::popUp);
    p_anim->showEaseType = Ease::OutBack;
    // Called once the ease is set; the other builders here also finish setting up an animation
    // before they initialise it.
    p_anim->Initialize();
    return element;
}

void BuildTitle(Transform& p_safeArea, MainGameCanvasManager& p_manager) {
    UI::RectTransform* rect = AddRect("LevelTitle", p_safeArea, {0.5f, 1.0f}, {0, -GameCanvas::kTitleFromTop}, {GameCanvas::kTitleWidth, 140});
    auto* label = rect->gameObject().AddComponent<UI::Label>();
    label->SetText("LEVEL 1");
    label->SetFontSize(96);
    label->SetShadow(kTextShadow, {0, -6}, 8);
    // The alpha group belongs to the same object as the animation, which is asked below to fade as
    // well as move.
    rect->gameObject().AddComponent<UI::AlphaGroup>();
    UIElementAnimation* anim = AddAppear(rect->gameObject(), E_ElementAppearAnimationType::moveFromTop, 260);
    anim->alsoApplyFadeIfPossible = true;
    anim->Initialize();
    // The text set above is only a start value; the manager gets the label so that it can write
    // the current level.
    p_manager.currentLevelTitleText = label;
    p_manager.currentLevelTitleanim = anim;
}

// The count badges of the item buttons go to p_badges (the hint's notice is laid out above them).
void BuildTopPanel(Transform& p_safeArea, MainGameCanvasManager& p_manager, std::vector<Handle<UI::RectTransform>>& p_badges) {
    GameObject* panelObject = GameObject::Create("TopPanel", &p_safeArea);
    panelObject->AddComponent<UI::RectTransform>()->Stretch();
    auto* panel = panelObject->AddComponent<UITopPanelController>();
    const float dx = GameCanvas::kItemButtonSpacing;
    // One variable receives the animation of each button in turn. It has to be copied to the
    // panel's field before the next call overwrites it.
    UIElementAnimation* anim = nullptr;
    panel->restartLevelButtonElement = BuildItemButton(
        panelObject->transform(), -dx,
        {"RestartButton", OverlayIcon::Restart, E_ItemButtonType::restart, Color::FromBytes(96, 196, 255), Color::FromBytes(40, 104, 230)},
        anim, p_badges);
    panel->restartButtonAnim = anim;
    panel->undoLevelButtonElement = BuildItemButton(
        panelObject->transform(), 0,
        {"UndoButton", OverlayIcon::Undo, E_ItemButtonType::undo, Color::FromBytes(255, 170, 90), Color::FromBytes(236, 92, 40)},
        anim, p_badges);
    panel->undoButtonAnim = anim;
    panel->newFlaksLevelButtonElement = BuildItemButton(
        panelObject->transform(), dx,
        {"NewFlaskButton", OverlayIcon::ExtraFlask, E_ItemButtonType::newFlask, Color::FromBytes(140, 230, 120), Color::FromBytes(40, 168, 90)},
        anim, p_badges);
    panel->newFlaskAnim = anim;
    // The hint builder finds the restart button through this field, so the top panel must be built
    // before the hint.
    p_manager.topBarController = panel;
}

void BuildSkipButton(Transform& p_safeArea, MainGameCanvasManager& p_manager) {
    const Vec2 size{420, 112};
    UI::RectTransform* root = AddRect("SkipButton", p_safeArea, {0.5f, 0.0f}, {0, GameCanvas::kSkipButtonFromBottom}, size);
    UI::Image* panel = AddPanel(root->transform(), size, size.y * 0.5f, Color::FromBytes(120, 70, 210), Color::FromBytes(176, 120, 255));
    // Text and icon share the width: the label's box runs from -184 to 116 and the icon from 110
    // to 190, inside a half width of 210.
    AddLabel("label", root->transform(), {-34, 2}, {300, 90}, "SKIP LEVEL", 50);
    GameObject* iconRoot = GameObject::Create("icon", &root->transform());
    iconRoot->AddComponent<UI::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {150, 0}, {80, 80});
    OverlayIcons::Build(iconRoot->transform(), OverlayIcon::Skip);
    // Unlike the item buttons, this one locks for a second after a click, so a quick double tap
    // does not count as two skips.
    MultiTargetButton* button = MakeButton(root->gameObject(), *panel, 1.0f);
    // The manager is looked up at the moment of the click, and a click without one is ignored.
    button->onClick.AddForever([] {
        if (MainGameCanvasManager::Instance) MainGameCanvasManager::Instance->SkipLevelButtonPressed();
    });
    UIElementAnimation* anim = AddAppear(root->gameObject(), E_ElementAppearAnimationType::moveFromBottom, 600);
    anim->Initialize();
    p_manager.skipButtonAnim = anim;
}

void BuildResultScreen(Transform& p_safeArea, MainGameCanvasManager& p_manager) {
    GameObject* screenObject = GameObject::Create("ResultScreen", &p_safeArea);
    screenObject->AddComponent<UI::RectTransform>()->Stretch();
    auto* result = screenObject->AddComponent<UIResultScreenController>();

    // Added before the card and the next-level button, so the confetti draws behind both. The
    // rectangle only marks the place; the width of the burst is set in the settings below.
    UI::RectTransform* confettiRect = AddRect("Confetti", screenObject->transform(), {0.5f, 0.5f}, {0, 300}, {10, 10});
    auto* confetti = confettiRect->gameObject().AddComponent<UI::UIParticleBurst>();
    confetti->settings().palette.clear();
    // The palette is rebuilt from the liquid colours. Counting starts at 1, which leaves out the
    // enum's value 0, and the alpha is forced to 1 so that each piece is opaque whatever the table
    // holds.
    for (int c = 1; c <= kFillColorCount; ++c) {
        confetti->settings().palette.push_back(LocalDatabase::GetFillColorValue(static_cast<E_FillColor>(c)).WithAlpha(1));
    }
    confetti->settings().emitWidth = 700.0f;
    confetti->settings().count = 120;
    result->confetti = confetti;

    // The card: "LEVEL n COMPLETED!" on a translucent glossy plate, fading and popping in.
    const Vec2 cardSize{900, 250};
    UI::RectTransform* card = AddRect("ResultCard", screenObject->transform(), {0.5f, 0.5f}, {0, 600}, cardSize);
    AddPanel(card->transform(), cardSize, 64, Color(0.16f, 0.08f, 0.36f, 0.92f), Color(0.36f, 0.2f, 0.62f, 0.92f));
    UI::Label* title = AddLabel("title", card->transform(), {0, 4}, {860, 160}, "LEVEL 1 COMPLETED!", 78);
    // The group is on the card's root, so the plate and its title fade as one.
    card->gameObject().AddComponent<UI::AlphaGroup>();
    UIElementAnimation* cardAnim = AddAppear(card->gameObject(), E_ElementAppearAnimationType::popUp);
    cardAnim->showEaseType = Ease::OutBack;
    cardAnim->animationDuration = 0.35f;
    cardAnim->alsoApplyFadeIfPossible = true;
    cardAnim->Initialize();
    result->completedLevelTitleLabel = title;
    result->completedLevelTitleAnimation = cardAnim;

    // The wide next-level button.
    const Vec2 buttonSize{660, 176};
    // Both are placed from the screen's centre, the card 600 above it and this button 620 below,
    // which keeps the middle free between them.
    UI::RectTransform* next = AddRect("NextLevelButton", screenObject->transform(), {0.5f, 0.5f}, {0, -620}, buttonSize);
    UI::Image* panel = AddPanel(next->transform(), buttonSize, buttonSize.y * 0.5f, Color::FromBytes(40, 168, 90),
                                Color::FromBytes(140, 230, 120));
    UI::Label* label = AddLabel("label", next->transform(), {-40, 2}, {480, 130}, "LEVEL 2", 84);
    GameObject* iconRoot = GameObject::Create("icon", &next->transform());
    // The icon's box runs from 190 to 270, inside the button's half width of 330; the label's box
    // ends at 200.
    iconRoot->AddComponent<UI::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {230, 0}, {80, 80});
    OverlayIcons::Build(iconRoot->transform(), OverlayIcon::NextLevel);
    MultiTargetButton* button = MakeButton(next->gameObject(), *panel, 1.0f);
    button->onClick.AddForever([] {
        if (GameManager::Instance) GameManager::Instance->GoToNextLevel(true);
    });
    UIElementAnimation* buttonAnim = AddAppear(next->gameObject(), E_ElementAppearAnimationType::popUp);
    buttonAnim->showEaseType = Ease::OutBack;
    buttonAnim->Initialize();
    result->nextLevelButtonLabel = label;
    result->nextLevelButtonAnimation = buttonAnim;
    p_manager.resultScreen = result;
}

// The hint bulb in the safe area's top-left corner (the gear's place mirrored), its "FREE"/"AD"
// badge below its right side, its spinner for the wait for an ad, and the dead-end notice under
// the title.
void BuildHintControls(Transform& p_safeArea, MainGameCanvasManager& p_manager,
                       std::vector<Handle<UI::RectTransform>> p_badgesBelow) {
    GameObject* rootObject = GameObject::Create("Hint", &p_safeArea);
    rootObject->AddComponent<UI::RectTransform>()->Stretch();
    auto* hint = rootObject->AddComponent<UIHintController>();

    const float size = UIHintController::kButtonSize;
    const float corner = UIHintController::kButtonFromCorner;
    // Anchored to the top-left corner, so the offset goes right and down: plus in x, minus in y.
    UI::RectTransform* button = AddRect("HintButton", rootObject->transform(), {0, 1}, {corner, -corner}, {size, size});
    UI::Image* bulb = AddImage("icon", button->transform(), {0, 0}, {size, size}, Color(1, 1, 1, 0.96f), 0, HintIconArt::Sprite(size));
    // The badge hangs below the bulb's right side: clear of the title (which starts 190 units in)
    // and above the notice and the item buttons.
    const Vec2 badgeAt{40, -40}, badgeSize{92, 40};
    // A radius of half the height gives round ends: 24 for the ring's 48 and 20 for the face's 40.
    AddImage("badgeRing", button->transform(), badgeAt, badgeSize + Vec2{8, 8}, Color::White(), 24);
    UI::Image* badge = AddImage("badge", button->transform(), badgeAt, badgeSize, Color::White(), 20);
    UI::Label* badgeLabel = AddLabel("badgeLabel", button->transform(), badgeAt + Vec2{0, 1}, badgeSize, UIHintController::kFreeLabel, 28);
    badgeLabel->SetShadow(Color(0, 0, 0, 0.3f), {0, -2}, 0);
    hint->badgeFace = badge;
    hint->badgeLabel = badgeLabel;

    auto* element = button->gameObject().AddComponent<UIItemElementController>();
    // This controller serves the wait for an ad only. Its own click handler is not connected;
    // clicks go to the hint controller below, and the type none keeps it apart from the item
    // buttons.
    element->buttonType = E_ItemButtonType::none;
    // The bulb and badge exist by now and tint with the button. The spinner is added after this
    // call and so keeps its colours while the button is disabled.
    MultiTargetButton* multi = MakeButton(button->gameObject(), *bulb, 0.0f);
    element->button = multi;
    UI::Image* backdrop = AddImage("LoadingIcon", button->transform(), {0, 0}, {96, 96}, Color(0.06f, 0.03f, 0.16f, 0.88f), 48);
    GameObject& loading = backdrop->gameObject();
    UI::Image* arc = AddImage("spinner", loading.transform(), {0, 0}, {68, 68}, Color::White(), 0, OverlayIcons::SpinnerArc(68, 10));
    loading.AddComponent<LoadingIcon>()->iconImage = arc;
    loading.SetActive(false);
    element->waitingForAdLoadingIcon = &loading;
    hint->adWait = element;
    hint->hintButton = multi;
    multi->onClick.AddForever([handle = Handle<UIHintController>(hint)] {
        if (UIHintController* h = handle.get()) h->HintButtonClicked();
    });
    UIElementAnimation* anim = AddAppear(button->gameObject(), E_ElementAppearAnimationType::popUp);
    anim->showEaseType = Ease::OutBack;
    anim->Initialize();
    hint->buttonAnim = anim;

    // Under the title's letters, above the item buttons' badges: placed by the controller.
    UI::RectTransform* notice = AddRect("DeadEndNotice", rootObject->transform(), {0.5f, 1.0f}, {0, 0},
                                        {UIHintController::kNoticeWidth, UIHintController::kNoticeHeight});
    UI::Label* text = AddLabel("text", notice->transform(), {0, 0}, {UIHintController::kNoticeWidth, UIHintController::kNoticeHeight},
                               "", UIHintController::kNoticeFontSize);
    text->SetColor(Color::FromBytes(255, 240, 214));
    hint->noticeLabel = text;
    hint->noticeAlpha = notice->gameObject().AddComponent<UI::AlphaGroup>();
    hint->noticeRoot = &notice->gameObject();
    // The title above and the badges below bound the space in which the controller places the
    // notice. Both must already be built, or the title pointer stored here would be null.
    hint->titleAbove = p_manager.currentLevelTitleText;
    hint->badgesBelow = std::move(p_badgesBelow);
    notice->gameObject().SetActive(false);

    // A restart drops a hint asked for on the old board.
    if (UIItemElementController* restart = p_manager.topBarController ? p_manager.topBarController->restartLevelButtonElement.get() : nullptr) {
        if (MultiTargetButton* restartButton = restart->button.get()) {
            // This is a second listener on the restart button, beside the one BuildItemButton
            // added for the restart itself.
            restartButton->onClick.AddForever([handle = Handle<UIHintController>(hint)] {
                if (UIHintController* h = handle.get()) h->LevelRestarted();
            });
        }
    }
}

}  // namespace

MainGameCanvasManager& GameCanvas::Build() {
    UI::Canvas* canvas = UI::Canvas::Create("GameCanvas", 0.0f, kSortingOrder);
    GameObject& root = canvas->gameObject();
    // The call is made on the root, so everything built beneath it survives scene loads too.
    DontDestroyOnLoad(&root);
    auto* modifier = root.AddComponent<TabletCanvasScallerModifier>();
    modifier->matchForMobile = 0;
    modifier->matchForTablet = 1;
    auto* manager = root.AddComponent<MainGameCanvasManager>();
    manager->graphicRaycaster = root.GetComponent<UI::CanvasRaycaster>();

    // Over the whole window, notch included; the first level's entrance fades it out.
    GameObject* underlayObject = GameObject::Create("DarkUnderlay", &root.transform());
    underlayObject->AddComponent<UI::RectTransform>()->Stretch();
    auto* underlay = underlayObject->AddComponent<UI::Image>();
    underlay->SetColor(Color(0.03f, 0.03f, 0.1f, 1.0f));
    // The underlay covers the whole window, so as a raycast target it could take taps meant for
    // something else.
    underlay->SetRaycastTarget(false);
    manager->darkUnderlay = underlay;

    GameObject* safeObject = GameObject::Create("SafeArea", &root.transform());
    // Stretched before the safe-area component is added, because that component records the
    // anchors it finds as the ones to return to when the screen size changes.
    safeObject->AddComponent<UI::RectTransform>()->Stretch();
    safeObject->AddComponent<NotchSafeArea>();
    Transform& safe = safeObject->transform();

    // The two limits are small markers tied to the safe area's top and bottom edges, so they move
    // inwards with it on a notched screen.
    manager->topLevelLimit = AddRect("TopLevelLimit", safe, {0.5f, 1.0f}, {0, -kTopLevelLimitFromTop}, {10, 10});
    manager->botLevelLimit = AddRect("BotLevelLimit", safe, {0.5f, 0.0f}, {0, MainGameCanvasManager::BOTTOM_LIMIT}, {10, 10});

    BuildTitle(safe, *manager);
    // Filled by the top panel and then moved into the hint controls, so the list is empty or
    // unspecified afterwards and must not be read again.
    std::vector<Handle<UI::RectTransform>> badges;
    BuildTopPanel(safe, *manager, badges);
    BuildSkipButton(safe, *manager);
    BuildResultScreen(safe, *manager);
    manager->introTutorial = &BuildIntroTutorialOverlay(*safeObject);
    BuildHintControls(safe, *manager, std::move(badges));
    UISettingsPanel::Build(safe);  // last: the open panel covers everything else
    root.AddComponent<KeyboardShortcuts>();
    return *manager;
}
