/*
 * Runs the current skin's action and recolours a group of renderers. The triggers are OnEnable,
 * Start and the first Update, each with its own flag, and later the SkinManager, with which Start
 * registers the component. Actions run before colours, so a colour set here outlasts one set by an
 * action. The first colour change adds a captured Default entry to ChangeInfos, and later changes
 * return to it.
 */
#include "skins/SkinC.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "skins/SkinManager.h"

namespace knot {

void SkinC::Awake() {
    auto fail = [&](const char* message) { Log::Error(message, " (SkinC on ", gameObject().name, ")"); };
    // An empty action list is no mistake: such a component only recolours.
    if (!OnSkinChangeActions.empty() && !FirstAction(Skins::Default))
        fail("Skin Action For Default Required!");
    // An entry made by hand would stand before the captured one, which spChanges adds at the end,
    // and FirstChange would pick it instead.
    if (FirstChange(Skins::Default)) fail("Dont add Default Skin Values here!");
}

void SkinC::OnEnable() {
    if (!onetime) return;
    onetime = false;
    if (SkinManager::Instance && SetOnEnable) SetCurrentSkinChanges();
}

void SkinC::Start() {
    SkinManager* manager = SkinManager::Instance.get();
    if (!manager) return;
    if (SetOnstart) SetCurrentSkinChanges();
    manager->AddToList(this);
}

void SkinC::Update() {
    // Here firsttime marks the first frame, not the first dressing: with SetOnFirstFrame on, a
    // component already dressed in OnEnable is dressed again.
    if (!firsttime) return;
    firsttime = false;
    if (SkinManager::Instance && SetOnFirstFrame) SetCurrentSkinChanges();
}

void SkinC::SetCurrentSkinChanges() {
    doActions();
    spChanges();
}

void SkinC::doActions() {
    if (OnSkinChangeActions.empty()) return;
    SkinManager* manager = SkinManager::Instance.get();
    Skins current = manager ? manager->GetCurrentSkin() : Skins::Default;
    const SkinChangeAction* byDefault = FirstAction(Skins::Default);
    // Without a Default action nothing could undo a skin's action.
    if (!byDefault) return;
    // The Default action undoes the previous skin's; when Default is worn only the next line runs
    // it.
    if (current != Skins::Default) byDefault->OnSkinChangeAction.Invoke();
    if (const SkinChangeAction* own = FirstAction(current)) own->OnSkinChangeAction.Invoke();
}

void SkinC::spChanges() {
    if (spriteSkinInfo.SPs.empty()) return;
    if (firstChange) {
        firstChange = false;
        auto& infos = spriteSkinInfo.ChangeInfos;
        // If no skin changes the colour, the Default entry does not either, and renderers with
        // differing colours keep them. Once one skin does, restoring gives the whole group the
        // single captured colour.
        bool anyColor = std::any_of(infos.begin(), infos.end(), [](const auto& i) { return i.ChangeColor; });
        // The group's colour is that of its first renderer; one that is already
        // gone leaves the next to speak for the group.
        Color captured = Color::White();
        for (const Ref<SpriteRenderer>& sp : spriteSkinInfo.SPs)
            if (SpriteRenderer* r = sp.get()) {
                captured = r->color;
                break;
            }
        // Adding may move the vector's contents, so pointers from FirstChange are fetched only
        // after this.
        infos.push_back({Skins::Default, anyColor, captured});
    }
    SkinManager* manager = SkinManager::Instance.get();
    Skins current = manager ? manager->GetCurrentSkin() : Skins::Default;
    // A skin without a colour of its own thus ends in the captured colour, not in that of the skin
    // worn before.
    if (current != Skins::Default)
        if (const SpriteChangeInfo* byDefault = FirstChange(Skins::Default)) setSpriteStuff(*byDefault);
    if (const SpriteChangeInfo* own = FirstChange(current)) setSpriteStuff(*own);
}

void SkinC::setSpriteStuff(const SpriteChangeInfo& info) {
    if (!info.ChangeColor) return;
    for (const Ref<SpriteRenderer>& sp : spriteSkinInfo.SPs)
        if (SpriteRenderer* r = sp.get()) r->color = info.NewColor;
}

// Gives the first match, or null if the skin has no entry; callers then leave the colours alone.
const SpriteChangeInfo* SkinC::FirstChange(Skins skin) const {
    for (const SpriteChangeInfo& info : spriteSkinInfo.ChangeInfos)
        if (info.Skin == skin) return &info;
    return nullptr;
}

const SkinChangeAction* SkinC::FirstAction(Skins skin) const {
    for (const SkinChangeAction& action : OnSkinChangeActions)
        if (action.Skin == skin) return &action;
    return nullptr;
}

}  // namespace knot
