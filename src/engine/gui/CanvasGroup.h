#pragma once
#include "engine/core/Component.h"

namespace knot {

class Transform;

// Opacity and input of a whole branch of the interface. Its values combine
// with those of the groups above it unless `ignoreParentGroups` is set: the
// alphas multiply, and one group that is not interactable or does not block
// raycasts is enough for everything below it.
class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined values at `t`, from the enabled groups on it and above it.
    static float AlphaAt(const Transform& t);
    static bool InteractableAt(const Transform& t);
    static bool BlocksRaycastsAt(const Transform& t);
};

}  // namespace knot
