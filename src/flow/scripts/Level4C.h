#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

class Connectable;
class RagdollPart;

// A character whose legs are pulled apart once the level plays out. A rope on
// `topSurface` frees the pelvis: its rotation lock goes and every joint that
// pins it to the world (a joint on the pelvis object to a body outside its
// ragdoll, or to none) is removed.
class Level4C : public Component {
  public:
    Ref<RagdollPart> rightfoot, leftfoot, pelvis;
    Ref<Connectable> topSurface;
    float f = 500;

    void FixedUpdate() override;

  private:
    bool pelvisFreed_ = false;
    void FreePelvis();
};

}  // namespace knot
