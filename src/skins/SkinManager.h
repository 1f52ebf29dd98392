#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "save/SaveInfos.h"
#include "skins/Skins.h"

namespace knot {

class CharSkinC;
class SkinC;

// The owned skins and the one worn, kept in "/Skins.dat", and the dressing of
// every skin component that has registered, in the main scene and in the
// loaded level alike. Components register at their first frame and are
// forgotten once their level is gone.
class SkinManager : public Component {
  public:
    static inline Ref<SkinManager> Instance;

    std::vector<Ref<SkinC>> allSkinC_Objects;
    std::vector<Ref<CharSkinC>> allCharSkinC_Objects;
    SkinSaveInfo skinSaveInfos;

    // Loads the record through SaveLoad: a missing or damaged file gives a
    // record that owns and wears Default.
    void Awake() override;

    Skins GetCurrentSkin() const { return skinSaveInfos.CurrentSkin; }
    bool HasSkin(Skins s) const;
    // Adds `s` to the owned skins if it is new and then takes `price` coins;
    // wears it either way. The caller checks the coins first.
    void BuySkinAndUse(Skins s, int price);
    void SetCurrentSkinAndUse(Skins s);
    // Dresses every registered component that still exists in the current skin.
    void SetAllSkins();

    void AddToList(SkinC* sc);
    void AddToList(CharSkinC* cs);

  private:
    void Save() const;
};

}  // namespace knot
