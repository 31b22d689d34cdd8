/*
 * Builds the gear and the settings card in code, then runs them from their click handlers. The
 * gear and the panel component sit outside panelRoot, so opening and closing only switch that one
 * object on and off. The switches hold no state of their own: a toggle writes to GameSettings, and
 * RefreshSwitches reads the value back to paint faces and labels. The level controller learns
 * through the static Instance whether the panel is holding its touches.
 */
#include "Scripts/UI/UISettingsPanel.h"

#include "Platform/Core/Log.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PointerHandler.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/Art/GearIconArt.h"
#include "Scripts/Art/OverlayIcons.h"
#include "Scripts/AudioManager.h"
#include "Scripts/UI/GameSettings.h"

using namespace Platform;
using OverlayIcons::AddImage;

namespace {

const Color kTextShadow{0.03f, 0.0f, 0.12f, 0.6f};
const Color kOnBottom = Color::FromBytes(40, 168, 90), kOnTop = Color::FromBytes(120, 220, 110);
const Color kOffBottom = Color::FromBytes(84, 80, 112), kOffTop = Color::FromBytes(130, 126, 160);

// The pivot is the rectangle's middle, so p_position places the centre relative to the anchor,
// whatever the size.
UI::RectTransform* AddRect(const char* p_name, Transform& p_parent, Vec2 p_anchor, Vec2 p_position, Vec2 p_size) {
    GameObject* object = GameObject::Create(p_name, &p_parent);
    auto* rect = object->AddComponent<UI::RectTransform>();
    rect->Place(p_anchor, {0.5f, 0.5f}, p_position, p_size);
    return rect;
}

UI::Label* AddLabel(const char* p_name, Transform& p_parent, Vec2 p_position, Vec2 p_size, const char* p_text,
                    float p_fontSize, TextAlignment p_alignment = TextAlignment::Center) {
    UI::RectTransform* rect = AddRect(p_name, p_parent, {0.5f, 0.5f}, p_position, p_size);
    auto* label = rect->gameObject().AddComponent<UI::Label>();
    label->SetText(p_text);
    label->SetFontSize(p_fontSize);
    label->SetAlignment(p_alignment);
    // The shadow grows with the text: at font size 80 it drops 4.8 units and gets 6.4 as its third
    // value.
    label->SetShadow(kTextShadow, {0, -p_fontSize * 0.06f}, p_fontSize * 0.08f);
    return label;
}

// One image serves as both tap area and tint target. It must be a raycast target, or taps would
// pass it by.
UI::Button* MakeButton(GameObject& p_object, UI::Image& p_hitArea) {
    auto* button = p_object.AddComponent<UI::Button>();
    p_hitArea.SetRaycastTarget(true);
    button->SetTargetGraphic(&p_hitArea);
    UI::ColorBlock colors;
    colors.pressedColor = Color::FromBytes(205, 205, 225);
    colors.fadeDuration = 0.1f;
    button->SetColors(colors);
    return button;
}

// A pill switch: its face turns green with "ON" or grey with "OFF".
UI::Button* AddSwitch(Transform& p_parent, Vec2 p_position, Handle<UI::Image>& p_face, Handle<UI::Label>& p_label) {
    // Half the height as the corner value, 48 for 96, gives the pill its round ends.
    const Vec2 size{200, 96};
    UI::RectTransform* root = AddRect("Switch", p_parent, {0.5f, 0.5f}, p_position, size);
    AddImage("shadow", root->transform(), {0, -8}, size, Color(0.02f, 0.0f, 0.08f, 0.4f), size.y * 0.5f);
    UI::Image* face = AddImage("face", root->transform(), {0, 0}, size, Color::White(), size.y * 0.5f);
    p_face = face;
    // "ON" and the white face are placeholders until ShowSwitch paints the stored state, so a new
    // switch needs a RefreshSwitches before it is seen.
    p_label = AddLabel("state", root->transform(), {0, 2}, size, "ON", 48);
    return MakeButton(root->gameObject(), *face);
}

// The white face takes its visible colour from the gradient, so changing state means swapping the
// two gradient colours and the text.
void ShowSwitch(UI::Image* p_face, UI::Label* p_label, bool p_on) {
    if (p_face) p_face->SetVerticalGradient(p_on ? kOnBottom : kOffBottom, p_on ? kOnTop : kOffTop);
    if (p_label) p_label->SetText(p_on ? "ON" : "OFF");
}

void ClickSound() {
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(E_SoundType::buttonClick);
}

// The dim layer: a tap outside the card (down and up on the layer) closes the panel. Closing on
// the release keeps the tap from reaching the level, which only reads fingers going down.
class CloseOnTapOutside : public UI::PointerHandler {
public:
    // Must be set right after the component is added; while it is empty a tap on the layer closes
    // nothing.
    Handle<UISettingsPanel> panel;
    void OnPointerClick(UI::PointerEventData&) override {
        if (UISettingsPanel* p = panel.get()) p->Close();
    }
};

}  // namespace

void UISettingsPanel::Awake() { Instance = this; }

// Clears the entry only if it is still this panel, so a late teardown does not unregister a newer
// one.
void UISettingsPanel::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

UISettingsPanel& UISettingsPanel::Build(Transform& p_safeArea) {
    GameObject* rootObject = GameObject::Create("Settings", &p_safeArea);
    rootObject->AddComponent<UI::RectTransform>()->Stretch();
    auto* panel = rootObject->AddComponent<UISettingsPanel>();
    // The click handlers stay attached for good, so they capture this handle instead of a raw
    // pointer and do nothing once it no longer yields a panel.
    const Handle<UISettingsPanel> self(panel);

    // Anchored to the top-right corner with its middle 82 units in; at 104 units wide, the gear
    // leaves 30 units free to both edges.
    UI::RectTransform* gear = AddRect("SettingsGear", rootObject->transform(), {1, 1}, {-kGearFromCorner, -kGearFromCorner},
                                      {kGearSize, kGearSize});
    UI::Image* gearImage = AddImage("icon", gear->transform(), {0, 0}, {kGearSize, kGearSize}, Color(1, 1, 1, 0.92f), 0,
                                    GearIconArt::Sprite(kGearSize));
    panel->gearButton = MakeButton(gear->gameObject(), *gearImage);
    panel->gearButton->onClick.AddForever([self] {
        if (UISettingsPanel* p = self.get()) p->Open();
    });

    // Everything that disappears on closing hangs under this object. The gear is its sibling and
    // stays on screen.
    GameObject* open = GameObject::Create("Panel", &rootObject->transform());
    open->AddComponent<UI::RectTransform>()->Stretch();
    panel->panelRoot = open;
    // The dim layer reaches past the safe area to the window's edges and takes every stray tap.
    UI::RectTransform* dimRect = AddRect("Dim", open->transform(), {0.5f, 0.5f}, {0, 0}, {6000, 6000});
    auto* dim = dimRect->gameObject().AddComponent<UI::Image>();
    dim->SetColor(Color(0.02f, 0.0f, 0.08f, 0.6f));
    dim->SetRaycastTarget(true);
    dimRect->gameObject().AddComponent<CloseOnTapOutside>()->panel = self;

    // The card's middle lies 120 units above the safe area's, so it spans from 200 below that
    // point to 440 above it.
    const Vec2 cardSize{860, 640};
    UI::RectTransform* card = AddRect("Card", open->transform(), {0.5f, 0.5f}, {0, 120}, cardSize);
    // The layers go in back to front: shadow, rim, face, then the text and controls. The rim is 8
    // units larger in each direction and shows as a 4-unit edge, its corner value raised from 60
    // to 64 to match.
    AddImage("shadow", card->transform(), {0, -14}, cardSize, Color(0.02f, 0.0f, 0.08f, 0.45f), 60);
    AddImage("rim", card->transform(), {0, 0}, cardSize + Vec2{8, 8}, Color(1, 1, 1, 0.22f), 64);
    UI::Image* face = AddImage("panel", card->transform(), {0, 0}, cardSize, Color::White(), 60);
    face->SetVerticalGradient(Color(0.16f, 0.08f, 0.36f, 0.96f), Color(0.32f, 0.18f, 0.58f, 0.96f));
    // Without this, a tap between the controls would fall through to the dim layer and close the
    // panel.
    face->SetRaycastTarget(true);  // taps on the card's body go nowhere
    AddLabel("title", card->transform(), {0, 222}, {800, 110}, "SETTINGS", 80);

    // Both rows share one grid: the label spans -350 to 130 and the switch 150 to 350, which
    // leaves 80 units to each side of the 860-wide card.
    AddLabel("soundLabel", card->transform(), {-110, 70}, {480, 100}, "SOUND", 56, TextAlignment::Left);
    panel->soundSwitch = AddSwitch(card->transform(), {250, 70}, panel->soundSwitchFace, panel->soundSwitchLabel);
    panel->soundSwitch->onClick.AddForever([self] {
        if (UISettingsPanel* p = self.get()) p->ToggleSound();
    });
    AddLabel("marksLabel", card->transform(), {-110, -70}, {480, 100}, "COLOUR MARKS", 56, TextAlignment::Left);
    panel->marksSwitch = AddSwitch(card->transform(), {250, -70}, panel->marksSwitchFace, panel->marksSwitchLabel);
    panel->marksSwitch->onClick.AddForever([self] {
        if (UISettingsPanel* p = self.get()) p->ToggleColourMarks();
    });

    const Vec2 closeSize{420, 120};
    UI::RectTransform* close = AddRect("CloseButton", card->transform(), {0.5f, 0.5f}, {0, -225}, closeSize);
    AddImage("shadow", close->transform(), {0, -10}, closeSize, Color(0.02f, 0.0f, 0.08f, 0.4f), closeSize.y * 0.5f);
    UI::Image* closeFace = AddImage("panel", close->transform(), {0, 0}, closeSize, Color::White(), closeSize.y * 0.5f);
    closeFace->SetVerticalGradient(Color::FromBytes(40, 104, 230), Color::FromBytes(96, 196, 255));
    AddLabel("label", close->transform(), {0, 2}, closeSize, "DONE", 56);
    panel->closeButton = MakeButton(close->gameObject(), *closeFace);
    panel->closeButton->onClick.AddForever([self] {
        if (UISettingsPanel* p = self.get()) p->Close();
    });

    // The stored settings take effect when the screen is built, not only when the panel is first
    // opened. The panel is hidden last, once its switches are painted.
    GameSettings::Apply();
    panel->RefreshSwitches();
    open->SetActive(false);
    return *panel;
}

void UISettingsPanel::Open() {
    if (GameObject* root = panelRoot.get()) root->SetActive(true);
    // Reads the settings again on every opening, so a change made elsewhere while the panel was
    // closed shows up.
    RefreshSwitches();
    ClickSound();
    Log::Info("[UISettingsPanel][Open] Settings opened");
}

// Shared by the DONE button and the dim layer, so both ways out make the same click.
void UISettingsPanel::Close() {
    if (GameObject* root = panelRoot.get()) root->SetActive(false);
    ClickSound();
}

// Looks at the whole hierarchy: if a parent is hidden, the panel counts as closed and stops
// blocking the level even though its own object was left active.
bool UISettingsPanel::IsOpen() const {
    const GameObject* root = panelRoot.get();
    return root && root->activeInHierarchy();
}

void UISettingsPanel::ToggleSound() {
    GameSettings::SetSoundOn(!GameSettings::SoundOn());
    RefreshSwitches();
    // The click is requested after the switch, so the new sound setting already governs it.
    ClickSound();
}

void UISettingsPanel::ToggleColourMarks() {
    GameSettings::SetColourMarksOn(!GameSettings::ColourMarksOn());
    RefreshSwitches();
    ClickSound();
}

// Paints both switches whichever one changed; a switch with a missing face or label is painted as
// far as it exists.
void UISettingsPanel::RefreshSwitches() {
    ShowSwitch(soundSwitchFace.get(), soundSwitchLabel.get(), GameSettings::SoundOn());
    ShowSwitch(marksSwitchFace.get(), marksSwitchLabel.get(), GameSettings::ColourMarksOn());
}

// False when no panel has been built, so a scene without settings keeps its touches.
bool UISettingsPanel::BlocksLevelTouches() { return Instance && Instance->IsOpen(); }
