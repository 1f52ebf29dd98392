/*
 * Lists a scene's parentless objects in stored order, skipping doomed ones.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace knot {

// Defined here because deleting the owned objects needs the complete GameObject type.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (auto& go : objects_)
        if (!go->transform().parent() && !go->doomed_) roots.push_back(go.get());
    return roots;
}

}  // namespace knot
