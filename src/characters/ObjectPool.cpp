/*
 * Keeps a queue of inactive copies of a prefab. Awake fills it, Pull takes from the front and Push
 * puts back at the rear. A copy made by an empty pool's Pull joins the queue only when it is
 * pushed.
 */
#include "characters/ObjectPool.h"

#include "engine/core/GameObject.h"

namespace knot {

void ObjectPool::Awake() {
    for (int i = 0; i < StartCount; ++i)
        if (GameObject* g = Make()) pool.push_back(g);
}

GameObject* ObjectPool::Make() {
    GameObject* g = ThePrefab.Instantiate();
    if (!g) return nullptr;
    // The prefab's local scale is written back after parenting, so a copy keeps it under the
    // pool's parent.
    Vec3 scale = g->transform().localScale();
    g->transform().SetParent(PoolParentTransform.get(), false);
    g->transform().SetLocalScale(scale);
    g->SetActive(false);
    return g;
}

GameObject* ObjectPool::Pull() {
    while (!pool.empty()) {
        Ref<GameObject> g = pool.front();
        pool.pop_front();
        if (g) return g.get();  // one destroyed while idle is simply forgotten
    }
    return Make();
}

// Does not look for duplicates: an object pushed twice is queued twice and could be handed to two
// users.
void ObjectPool::Push(GameObject* g) {
    if (!g) return;
    g->SetActive(false);
    g->transform().SetParent(PoolParentTransform.get(), false);
    pool.push_back(g);
}

}  // namespace knot
