#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "skins/Skins.h"

namespace knot {

class SpriteRenderer;

struct CharSkinSprite {
    Ref<SpriteRenderer> SP;
    bool ChangeSprite = false;
    Sprite Sprite_;
    bool ChangeColor = true;
    Color Color_ = Color::White();
};

struct CharSkinInfo {
    Skins Skin = Skins::Default;
    // A disabled entry is skipped as if it were missing.
    bool Enabled = true;
    EventList<> OnSkinChangeAction;
    // Left empty for Default: the default look is captured before the first change.
    std::vector<CharSkinSprite> SpriteChanges;
};

// Dresses a character for the current skin: sprite and colour changes of its
// renderers and an action per skin. Every renderer any skin touches has its
// sprite and colour captured at the first application, so that any skin can
// go back to the look the character was built with.
class CharSkinC : public Component {
  public:
    bool SetOnEnable = true;
    bool SetOnFirstFrame = false;
    bool SetOnstart = false;
    std::vector<CharSkinInfo> charSkinInfos;
    bool onetime = true;
    bool firsttime = true;

    // Reports layout mistakes to the log; the component works on regardless.
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // The sprite and colour changes, then the action.
    void SetCurrentSkinChanges();
    void spriteChanges();
    void setSpriteChanges();
    void doActions();

  private:
    CharSkinInfo* FirstInfo(Skins skin);
    void CaptureDefaultLook(CharSkinInfo& byDefault);
    bool updateSeen_ = false;
};

}  // namespace knot
