#include "ui/UIGameHud.h"

#include <algorithm>
#include <string>

#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/gui/Image.h"
#include "engine/gui/RectTransform.h"
#include "engine/gui/Text.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "rope/RopeManager.h"
#include "skins/SkinManager.h"
#include "ui/UITip.h"

namespace knot {
namespace {

StaticReset resetHintScene([] { UIGameHud::LastLevelTipHowToshowenSceneName.clear(); });

void SetActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.get()) g->SetActive(active);
}

bool IsFirstMainLevel() {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->GetCurrentLevelPrefix() == 0 && gm->GetCurrentLevelNumber() == 1;
}

void PinTopRight(RectTransform* r, Vec2 position) {
    if (!r) return;
    r->anchorMin = r->anchorMax = {1, 1};
    r->anchoredPosition = position;
}

}  // namespace

void UIGameHud::Awake() {
    UIPage::Awake();
    if (Text* t = ropesCount.get()) t->text = "";
    Instance = this;
    ShowGameHudStuff(false);
    if (Application::platform() == "iOS") {
        // Below the notch, beside the system's status corner.
        PinTopRight(ropeIcon.get(), {-141, -528});
        if (Text* t = ropeCount.get()) PinTopRight(t->rectTransform(), {-253, -444});
    }
}

void UIGameHud::Start() {
    startUnscaledtime = Time::unscaledTime;
    ShowHide(true);
    LevelManager* level = LevelManager::Instance.get();
    const bool hasTip = level && level->HasTip;
    if (Image* im = tipButtonImage.get()) im->gameObject().SetActive(hasTip);
    // The image may be only the face of a raised button: the rest of it
    // would stay on screen and open the tips of a level that has none.
    if (!hasTip) SetActive(tipButton, false);
}

void UIGameHud::ShowHide(bool show) {
    UIPage::ShowHide(show);
    ShowTipHowTo(false);
    SetActive(tapToStartButton, false);
}

void UIGameHud::Update() {
    UIPage::Update();
    LevelManager* level = LevelManager::Instance.get();
    RopeManager* ropes = level ? level->CurrentRopeManager.get() : nullptr;
    if (Text* t = ropesCount.get(); t && ropes) t->text = std::to_string(ropes->RopeCount);
    tipHowToShow();
    if (IsFirstMainLevel()) {
        // The first level teaches drawing only; nothing to leave or undo.
        SetActive(backButton, false);
        SetActive(resetButton, false);
        SetActive(tipButton, false);
    }
}

void UIGameHud::tipHowToShow() {
    LevelManager* level = LevelManager::Instance.get();
    if (!level || level->levelstate == LevelStates::StartingScene || !level->HasTip) return;
    RopeManager* ropes = level->CurrentRopeManager.get();
    if (!ropes || ropes->RopeCount < 1) return;
    // A hint points at the tip button: with the button out of sight (the
    // first level, a hidden HUD) it would spend its one showing unseen.
    GameObject* button = tipButton.get();
    if (!button || !button->activeInHierarchy()) return;

    const std::string& scene = GameManager::currentLevelSceneName;
    auto otherScene = [&] { return LastLevelTipHowToshowenSceneName != scene; };
    auto tipsOpen = [] { return UITip::Instance && UITip::Instance->IsShowen(); };
    auto show = [&](const char* key) {
        ShowTipHowTo(true);
        Prefs::SetString(key, "");
    };
    const int tries = LevelManager::ThisLevelPlayedCount;
    const double now = Time::unscaledTime;
    const double extra = level->ExtraDelaysLikeDimedTutorials;

    if (tries >= 3 && !Prefs::HasKey("TipHowToShowen") && otherScene()) show("TipHowToShowen");
    if (tries >= 4 && !Prefs::HasKey("TipHowToShowen_SecondTime") && Prefs::HasKey("TipHowToShowen") &&
        otherScene())
        show("TipHowToShowen_SecondTime");
    if (now >= startUnscaledtime + 15 + extra && !Prefs::HasKey("TipHowToShowenForTooSlow") && !tipsOpen() &&
        otherScene())
        show("TipHowToShowenForTooSlow");
    if (now >= startUnscaledtime + 24 + extra && Prefs::HasKey("TipHowToShowenForTooSlow") &&
        !Prefs::HasKey("TipHowToShowenForTooSlow_SecondTime") && !tipsOpen() && otherScene())
        show("TipHowToShowenForTooSlow_SecondTime");
}

void UIGameHud::ShowTipHowTo(bool show) {
    if (show) {
        LastLevelTipHowToshowenSceneName = GameManager::currentLevelSceneName;
        if (Prefs::HasKey("FirstTimeShowenHowtoTip")) {
            if (hideCo_) StopSequence(hideCo_);
            hideCo_ = StartSequence(hideit());
        } else {
            Prefs::SetString("FirstTimeShowenHowtoTip", "");
            SetActive(tipHowToDimed, true);
        }
    } else {
        SetActive(tipHowToDimed, false);
    }
    SetActive(TipHowTo, show);
}

Sequence UIGameHud::hideit() {
    co_await WaitForSecondsRealtime(5);
    hideCo_ = {};
    SetActive(TipHowTo, false);
}

void UIGameHud::ShowGameHudStuff(bool show) {
    GameManager* gm = GameManager::Instance.get();
    SetActive(gameHud, show && gm && gm->CanShowGameHud());
}

void UIGameHud::ShowTapToStartContainer(bool show) {
    SetActive(tapTostartContainer, show);
}

void UIGameHud::ShowTapToStartButton(bool showtaptostart, bool showExit) {
    SetActive(tapToStartButton, showtaptostart);
    SetActive(tapToStartexitButton, showExit);
}

bool UIGameHud::IsTapToStartContainerVisible() const {
    GameObject* panel = tapTostartContainer.get();
    return panel && panel->activeInHierarchy();
}

void UIGameHud::OnLevelStartStuff() {
    startUnscaledtime = Time::unscaledTime;
    if (LevelManager* level = LevelManager::Instance.get()) level->OnLevelStartStuff();
}

void UIGameHud::SetButtonColors(Color c) {
    SkinManager* skins = SkinManager::Instance.get();
    if (skins && skins->GetCurrentSkin() == Skins::WhiteCharacter) {
        // The pale characters sit on a lighter backdrop; the buttons follow.
        c.r += 0.4f;
        c.g += 0.4f;
        c.b += 0.4f;
    }
    // The weather hands over shifted sky colours; a face shows at most full strength.
    c = {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
         std::clamp(c.a, 0.0f, 1.0f)};
    // A pale face (a snowy sky, lifted further for the white skin) would swallow white glyphs.
    const float lightness = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    // A dark one (the hell weather's) sits on a sky as dark, where the ink
    // outline vanishes: a rim in a light shade of the face marks the button.
    const Color rim = Color::Lerp(c, Color::White(), 0.75f);
    for (const Ref<Image>& im : {backButtonImage, resetButtonImage, tipButtonImage})
        if (Image* i = im.get()) {
            if (!layoutOutline_) layoutOutline_ = i->sprite.outlineColor;
            i->color = c;
            i->sprite.outlineColor = lightness < 0.35f ? Color{rim.r, rim.g, rim.b, 1} : *layoutOutline_;
        }
    const Color glyph = lightness > 0.6f ? Color{c.r * 0.35f, c.g * 0.35f, c.b * 0.35f} : Color::White();
    for (const Ref<Image>& im : buttonIcons)
        if (Image* i = im.get()) i->color = {glyph.r, glyph.g, glyph.b, i->color.a};
}

void UIGameHud::ButtonBack() {
    if (GameManager* gm = GameManager::Instance.get()) gm->ExitLevel();
}

void UIGameHud::ButtonReset() {
    if (GameManager* gm = GameManager::Instance.get()) gm->ResetLevel();
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayButtonClick3();
}

void UIGameHud::ButtonNext() {
    if (GameManager* gm = GameManager::Instance.get()) gm->GoNextLevel();
}

void UIGameHud::ToggleShowGameHud() {
    if (GameManager* gm = GameManager::Instance.get()) gm->ToggleShowGameHud();
}
void UIGameHud::ToggleGreenScreen() {
    if (GameManager* gm = GameManager::Instance.get()) gm->ToggleGreenScreen();
}
void UIGameHud::ToggleHellFire() {
    if (GameManager* gm = GameManager::Instance.get()) gm->ToggleHellFire();
}
void UIGameHud::ChangeSkin() {
    if (GameManager* gm = GameManager::Instance.get()) gm->ChangeSkin();
}

}  // namespace knot
