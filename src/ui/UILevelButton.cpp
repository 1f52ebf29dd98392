/*
 * Keeps one level button's looks in step with its level's state and turns a press into a level
 * load. Init comes first, since it stores the number and prefix that LevelTag joins into the tag
 * to load. SetIsOn then picks the open or locked looks and, for an open level, hands the star
 * count to setStars_Glow, which shows either the stars or the glow. The isOn flag it stores later
 * decides what a press does.
 */
#include "ui/UILevelButton.h"

#include <string>

#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/gui/Image.h"
#include "engine/gui/Text.h"
#include "engine/platform/Application.h"
#include "flow/GameManager.h"

namespace knot {
namespace {

void SetActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.get()) g->SetActive(active);
}
void SetActive(const Ref<Image>& im, bool active) {
    if (Image* i = im.get()) i->gameObject().SetActive(active);
}

}  // namespace

std::string UILevelButton::LevelTag() const {
    std::string tag;
    // Narrowed to one char, so only an ASCII prefix comes through whole.
    if (levelPrefix != 0) tag += static_cast<char>(levelPrefix);
    return tag + std::to_string(levelNum);
}

void UILevelButton::Init(int levelNum_, char16_t levelPrefix_) {
    levelNum = levelNum_;
    levelPrefix = levelPrefix_;
    if (Text* t = leveltext.get()) {
        t->text = std::to_string(levelNum);
        // The laid-out size is taken once, so a repeated Init does not shrink an already shrunk
        // number: a size of 40 gives 32 for "100" each time, not 25.6 on the second call.
        if (levelTextSize_ == 0) levelTextSize_ = t->fontSize;
        t->fontSize = t->text.size() > 2 ? levelTextSize_ * 0.8f : levelTextSize_;
    }
}

void UILevelButton::SetIsOn(bool ison_, int starcount) {
    isOn = ison_;
    if (!isOn) {
        for (const EventList<>& e : onIsOff)
            if (e.IsBound()) e.Invoke();
        if (Image* face = ButtonMainImage.get()) {
            face->sprite = mainIsOffSprite;
            face->color = mainIsOffColor;
        }
        if (Image* icon = iconImage.get()) icon->sprite = iconIsOffSprite;
        if (Text* t = leveltext.get()) t->color = levelNumtextIsOffColor;
        return;
    }
    if (Image* face = ButtonMainImage.get()) {
        face->sprite = mainIsOnSprite;
        face->color = mainIsOnColor;
    }
    if (Image* icon = iconImage.get()) icon->sprite = iconIsOnSprite;
    if (Text* t = leveltext.get()) t->color = levelNumtextIsOnColor;
    setStars_Glow(starcount);
    for (const EventList<>& e : onIsOn)
        if (e.IsBound()) e.Invoke();
}

void UILevelButton::setStars_Glow(int count) {
    starsCount = count;
    if (count != 0) {
        SetActive(glow, false);
        SetActive(starParent, true);
        // A count outside 1 to 3 leaves the single stars as they were, though the glow is already
        // hidden and the star parent shown.
        if (count >= 1 && count <= 3) {
            SetActive(star1, true);
            SetActive(star2, count >= 2);
            SetActive(star3, count >= 3);
        }
        return;
    }
    SetActive(star1, false);
    SetActive(star2, false);
    SetActive(star3, false);
    SetActive(starParent, false);
    // SetIsOn has stored isOn before calling here, so the glow follows the new state.
    SetActive(glow, isOn && showGlow);
}

void UILevelButton::LoadLevelButton() {
    GameManager* gm = GameManager::Instance.get();
    const bool anyLevel = Application::isEditor() || (gm && gm->CreativeVersion);
    // The editor and creative exception covers the main series only: a locked mission is refused
    // there too.
    if (isOn || (anyLevel && levelPrefix == 0)) {
        if (gm) gm->LoadLevel(LevelTag());
        return;
    }
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayButtonBack();
}

}  // namespace knot
