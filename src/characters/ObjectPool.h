#pragma once
#include <deque>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"

namespace knot {

class GameObject;
class Transform;

// Idle copies of a template, handed out oldest first; a used-up stock makes
// new copies on demand, without limit.
class ObjectPool : public Component {
  public:
    std::deque<Ref<GameObject>> pool;
    Prefab<GameObject> ThePrefab;
    int StartCount = 0;
    Ref<Transform> PoolParentTransform;

    void Awake() override;
    // An inactive object under the pool's parent; the caller places and activates it.
    // Null only when the template is empty.
    GameObject* Pull();
    void Push(GameObject* g);

  private:
    GameObject* Make();
};

}  // namespace knot
