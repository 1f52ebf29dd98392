#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"

namespace knot {

class CharacterC;
class Collider2D;
class Rigidbody2D;
struct Collision2D;

// A sticky pad: whatever touches a sticky collider is pinned to it for good,
// one fixed joint per contact; a character also gets heavier.
class Glue : public Component {
  public:
    std::vector<Ref<Collider2D>> stickyColliders;
    std::vector<Ref<Collider2D>> allcollider;
    bool stickingSound = true;
    std::vector<Ref<Rigidbody2D>> alreadyStuck;
    std::vector<Ref<CharacterC>> alreadyStuckCharacters;
    Ref<Rigidbody2D> rigidthis;
    EventList<Rigidbody2D*> onSticking;

    void Awake() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

  private:
    void Stick(Rigidbody2D* rigid_);
};

// The same filter as Impalable, offered to bodies; the glue sticks any body
// through any collider, so nothing consults it yet.
class StickToGlue : public Component {
  public:
    bool stickOnAllcols = true;
    std::vector<Ref<Collider2D>> stickOnlyOnTheseCols;
    EventList<Rigidbody2D*> onStick;

    void GetStuck(Rigidbody2D* sharpObj) { onStick.Invoke(sharpObj); }
    bool IsThisColStickable(const Collider2D* c) const;
};

}  // namespace knot
