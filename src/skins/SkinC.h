#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "skins/Skins.h"

namespace knot {

class SpriteRenderer;

struct SpriteChangeInfo {
    Skins Skin = Skins::Default;
    bool ChangeColor = false;
    Color NewColor = Color::White();
};

// A group of renderers that take one colour per skin.
struct SpriteSkinInfo {
    std::vector<Ref<SpriteRenderer>> SPs;
    // No entry for Default: the group's colour is captured before the first change.
    std::vector<SpriteChangeInfo> ChangeInfos;
};

struct SkinChangeAction {
    Skins Skin = Skins::Default;
    EventList<> OnSkinChangeAction;
};

// Dresses an object that is not a character (a prop, a held object) for the
// current skin: an action per skin and one colour per skin for a group of
// renderers. A skin other than Default first runs the Default action and
// gives the group its captured colour back, then applies its own.
class SkinC : public Component {
  public:
    bool SetOnEnable = true;
    bool SetOnFirstFrame = false;
    bool SetOnstart = false;
    SpriteSkinInfo spriteSkinInfo;
    bool firstChange = true;
    std::vector<SkinChangeAction> OnSkinChangeActions;
    bool onetime = true;
    bool firsttime = true;

    // Reports layout mistakes to the log; the component works on regardless.
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // The action, then the colour changes.
    void SetCurrentSkinChanges();
    void doActions();
    void spChanges();

  private:
    void setSpriteStuff(const SpriteChangeInfo& info);
    const SpriteChangeInfo* FirstChange(Skins skin) const;
    const SkinChangeAction* FirstAction(Skins skin) const;
};

}  // namespace knot
