#pragma once
#include <vector>

#include "characters/DeathInfo.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"

namespace knot {

class CharacterC;
class Collider2D;
class Rigidbody2D;
class Rope;
struct Collision2D;

// Spikes and blades: a touch on a sharp collider cuts a rope piece, sets off
// an explosive, kills, and (when allowed) pins an impalable body.
class Sharp : public Component {
  public:
    EventList<Rigidbody2D*> onContact;
    DeathTypes deathType = DeathTypes::Implaing;
    std::vector<Ref<Collider2D>> sharpColliders;
    std::vector<Ref<Collider2D>> allcollider;
    // Each rope is cut at most once per physics step.
    std::vector<Ref<Rope>> cuttedropesthisframe;
    bool canImpale = false;
    bool impaleSound = true;
    std::vector<Ref<Rigidbody2D>> alreadyImplaed;
    std::vector<Ref<CharacterC>> alreadyImpaledCharacters;
    Ref<Rigidbody2D> rigidthis;

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

    void impale(Rigidbody2D* rigid_, Collider2D* col);
};

// On a body that spikes may pin: which colliders count, and who hears of it.
class Impalable : public Component {
  public:
    bool impaleOnAllcols = true;
    std::vector<Ref<Collider2D>> impaleOnlyOnTheseCols;
    EventList<Rigidbody2D*> onImpale;

    void GetImpaled(Rigidbody2D* sharpObj) { onImpale.Invoke(sharpObj); }
    bool IsThisColImpalable(const Collider2D* c) const;
};

}  // namespace knot
