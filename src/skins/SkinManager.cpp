#include "skins/SkinManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "flow/GameManager.h"
#include "save/SaveLoad.h"
#include "skins/CharSkinC.h"
#include "skins/SkinC.h"

namespace knot {

void SkinManager::Awake() {
    Instance = this;
    if (SaveLoad* save = SaveLoad::Instance.get()) skinSaveInfos = save->LoadSkins();
    // Default is the look every scene is built with; a record that lost it
    // would offer it for sale.
    if (!HasSkin(Skins::Default)) {
        Log::Warning("skin record ", SaveLoad::skinFileName, " does not own Default; Default is owned again");
        skinSaveInfos.SkinsBought.insert(skinSaveInfos.SkinsBought.begin(), Skins::Default);
    }
}

bool SkinManager::HasSkin(Skins s) const {
    const auto& owned = skinSaveInfos.SkinsBought;
    return std::find(owned.begin(), owned.end(), s) != owned.end();
}

void SkinManager::BuySkinAndUse(Skins s, int price) {
    if (!HasSkin(s)) {
        skinSaveInfos.SkinsBought.push_back(s);
        Save();
        if (GameManager* gm = GameManager::Instance.get()) gm->AddMoney(-price);
    }
    SetCurrentSkinAndUse(s);
}

void SkinManager::SetCurrentSkinAndUse(Skins s) {
    skinSaveInfos.CurrentSkin = s;
    Save();
    SetAllSkins();
}

void SkinManager::SetAllSkins() {
    // Dressing can run scene actions; walk copies so that an action which
    // creates or destroys skin components cannot disturb the walk.
    std::erase_if(allSkinC_Objects, [](const Ref<SkinC>& c) { return !c; });
    for (const Ref<SkinC>& ref : std::vector(allSkinC_Objects)) {
        if (SkinC* c = ref.get()) {
            c->doActions();
            c->spChanges();
        }
    }
    std::erase_if(allCharSkinC_Objects, [](const Ref<CharSkinC>& c) { return !c; });
    for (const Ref<CharSkinC>& ref : std::vector(allCharSkinC_Objects))
        if (CharSkinC* c = ref.get()) c->SetCurrentSkinChanges();
}

// The lists outlive every level, and each start of a level registers its
// components anew: the records of components that are gone are dropped as new
// ones come, so the lists hold what is loaded, not every level ever played.
void SkinManager::AddToList(SkinC* sc) {
    if (!sc) return;
    std::erase_if(allSkinC_Objects, [](const Ref<SkinC>& c) { return !c; });
    allSkinC_Objects.emplace_back(sc);
}

void SkinManager::AddToList(CharSkinC* cs) {
    if (!cs) return;
    std::erase_if(allCharSkinC_Objects, [](const Ref<CharSkinC>& c) { return !c; });
    allCharSkinC_Objects.emplace_back(cs);
}

void SkinManager::Save() const {
    if (SaveLoad* save = SaveLoad::Instance.get()) save->SaveSkinInfo(skinSaveInfos);
}

}  // namespace knot
