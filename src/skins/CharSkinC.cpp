/*
 * Puts the current skin's sprites, colours and actions on a character. OnEnable, Start and the
 * first Update can each trigger a dressing, depending on their flags; Start also registers with
 * the SkinManager, which repeats the dressing at later skin changes. Each dressing does the
 * sprites and then the actions, and both steps go through Default before another skin is applied.
 * The first one also captures the look that Default restores.
 */
#include "skins/CharSkinC.h"

#include <algorithm>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "skins/SkinManager.h"

namespace knot {
namespace {

// Without a manager the answer is Default, so a direct call to spriteChanges or doActions still
// has a skin to work with.
Skins CurrentSkin() {
    SkinManager* manager = SkinManager::Instance.get();
    return manager ? manager->GetCurrentSkin() : Skins::Default;
}

}  // namespace

void CharSkinC::Awake() {
    auto fail = [&](const char* message) { Log::Error(message, " (CharSkinC on ", gameObject().name, ")"); };
    CharSkinInfo* byDefault = FirstInfo(Skins::Default);
    // CaptureDefaultLook fills this same list, so the test tells a layout mistake only while no
    // capture has happened yet.
    if (byDefault && !byDefault->SpriteChanges.empty())
        fail("must not enter a SpriteChanges for Default skin becasue they are added auto");
    if (!byDefault) fail("must enter a default skin");
    if (byDefault && !byDefault->Enabled) fail("default must be enabled");
    auto defaults = std::count_if(charSkinInfos.begin(), charSkinInfos.end(),
                                  [](const CharSkinInfo& i) { return i.Skin == Skins::Default; });
    // Catches none as well as several: a count of 0 follows the error for a missing default, and a
    // count of 2 is also reported as a duplicate below.
    if (defaults != 1) fail("must enter a default");
    std::set<Skins> seen;
    for (const CharSkinInfo& info : charSkinInfos)
        if (!seen.insert(info.Skin).second) {
            fail("no more than one charSkinInfos for each skin");
            break;
        }
}

void CharSkinC::OnEnable() {
    if (!onetime) return;
    // Spent even when no manager exists or SetOnEnable is off, so later enables do not dress the
    // character.
    onetime = false;
    if (SkinManager::Instance && SetOnEnable) SetCurrentSkinChanges();
}

void CharSkinC::Start() {
    SkinManager* manager = SkinManager::Instance.get();
    if (!manager) return;
    if (SetOnstart) SetCurrentSkinChanges();
    // Done whatever the flags say, so a component with all three off still follows later skin
    // changes.
    manager->AddToList(this);
}

void CharSkinC::Update() {
    if (updateSeen_) return;
    // Kept apart from firsttime, which the first dressing clears and not the first frame.
    updateSeen_ = true;
    // Only when nothing has dressed the character yet: enabling, the first
    // frame and a skin change all count.
    if (SkinManager::Instance && SetOnFirstFrame && firsttime) SetCurrentSkinChanges();
}

void CharSkinC::SetCurrentSkinChanges() {
    spriteChanges();
    doActions();
}

void CharSkinC::spriteChanges() {
    if (charSkinInfos.empty()) return;
    // The capture has to come before setSpriteChanges touches a renderer; any later and a skin's
    // look would be stored as the default one.
    if (firsttime) {
        firsttime = false;
        if (CharSkinInfo* byDefault = FirstInfo(Skins::Default)) CaptureDefaultLook(*byDefault);
    }
    setSpriteChanges();
}

// Collects each living renderer once, however many skins name it. Disabled entries count too, so
// enabling one later still finds its renderers captured. The list is cleared first, which keeps
// entries made by hand out of the result.
void CharSkinC::CaptureDefaultLook(CharSkinInfo& byDefault) {
    byDefault.SpriteChanges.clear();
    std::vector<SpriteRenderer*> renderers;
    for (const CharSkinInfo& info : charSkinInfos)
        for (const CharSkinSprite& change : info.SpriteChanges)
            if (SpriteRenderer* r = change.SP.get();
                r && std::find(renderers.begin(), renderers.end(), r) == renderers.end())
                renderers.push_back(r);
    // Both change flags are set because wearing Default goes through the ordinary path in
    // setSpriteChanges, which obeys them.
    for (SpriteRenderer* r : renderers)
        byDefault.SpriteChanges.push_back({r, true, r->sprite, true, r->color});
}

void CharSkinC::setSpriteChanges() {
    CharSkinInfo* byDefault = FirstInfo(Skins::Default);
    // Without a captured default look no skin could be taken off again.
    if (!byDefault) return;
    Skins current = CurrentSkin();
    // Undoes the previous skin: if one skin tints the hat and the next only the shoes, the hat
    // gets its own colour back here. For Default itself the step below does the restoring.
    if (current != Skins::Default)
        for (const CharSkinSprite& change : byDefault->SpriteChanges)
            if (SpriteRenderer* r = change.SP.get()) {
                r->color = change.Color_;
                r->sprite = change.Sprite_;
            }
    const CharSkinInfo* own = FirstInfo(current);
    // A missing or disabled skin ends here, in the default look just restored.
    if (!own || !own->Enabled) return;
    for (const CharSkinSprite& change : own->SpriteChanges)
        if (SpriteRenderer* r = change.SP.get()) {
            if (change.ChangeColor) r->color = change.Color_;
            if (change.ChangeSprite) r->sprite = change.Sprite_;
        }
}

void CharSkinC::doActions() {
    if (charSkinInfos.empty()) return;
    const CharSkinInfo* byDefault = FirstInfo(Skins::Default);
    if (!byDefault) return;
    Skins current = CurrentSkin();
    // Lets the Default action undo the last skin's action. When Default is worn this is skipped,
    // so its action runs once, not twice.
    if (current != Skins::Default) byDefault->OnSkinChangeAction.Invoke();
    if (const CharSkinInfo* own = FirstInfo(current); own && own->Enabled) own->OnSkinChangeAction.Invoke();
}

// The first match wins, so a duplicate entry further down has no effect. The pointer leads into
// charSkinInfos and is good only until that vector grows or shrinks.
CharSkinInfo* CharSkinC::FirstInfo(Skins skin) {
    for (CharSkinInfo& info : charSkinInfos)
        if (info.Skin == skin) return &info;
    return nullptr;
}

}  // namespace knot
