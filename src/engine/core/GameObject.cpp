/*
 * Creates scene objects, links them into the transform hierarchy and keeps each one's cached
 * active state in step with its ancestors. A scene owns its objects and an object owns its
 * components, so the pointers handed out here are non-owning. Attaching a component, or changing
 * an object's effective active state, ends in the engine's RefreshActivation, and destruction is
 * passed on to the engine too.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace knot {

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(*this) {}

GameObject::~GameObject() {
    // Components go before the transform they may point at.
    components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Engine& engine = Engine::Current();
    Scene* scene = parent ? parent->gameObject().scene_ : engine.sceneManager().creationScene();
    if (!scene) scene = engine.sceneManager().CreateScene("Untitled");
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    // A parented object starts in its parent's scene, so ChangeParent finds the scenes equal and
    // moves nothing.
    go->scene_ = scene;
    scene->objects_.push_back(std::move(owned));
    if (parent) go->ChangeParent(parent);
    return go;
}

Component* GameObject::Attach(std::unique_ptr<Component> component, std::uint32_t hooks) {
    Component* c = component.get();
    c->gameObject_ = this;
    c->hooks_ = hooks;
    components_.push_back(std::move(component));
    // Comes last because it may run hooks, which need the owner, the hook mask and the place in
    // components_ already set.
    Engine::Current().RefreshActivation(c);
    return c;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
    Transform* p = transform_.parent();
    // The parent's cached flag stands for all ancestors, as changes spread from the top down. An
    // object with activeSelf_ true under an inactive parent is still inactive.
    bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    // An unchanged flag ends the walk: the children depend on this object only through it.
    if (now == activeInHierarchy_) return;
    // Set before any refresh, so that hooks and the children's own updates read the new state.
    activeInHierarchy_ = now;
    Engine& engine = Engine::Current();
    // A hook may add components or children while we walk: index loops over snapshots.
    for (std::size_t i = 0; i < components_.size(); ++i)
        engine.RefreshActivation(components_[i].get());
    std::vector<Transform*> children = transform_.children();
    for (Transform* c : children)
        c->gameObject().UpdateActiveInHierarchy();
}

void GameObject::ChangeParent(Transform* parent) {
    Transform* old = transform_.parent_;
    // Unlinking comes first, so passing the current parent again leaves one entry, now last among
    // its children.
    if (old) std::erase(old->children_, &transform_);
    transform_.parent_ = parent;
    if (parent) {
        parent->children_.push_back(&transform_);
        Scene* target = parent->gameObject().scene_;
        if (target != scene_) Engine::Current().sceneManager().MoveGameObjectToScene(this, target);
    }
    // Runs after the relinking because it reads the new parent's flag. With a null parent the
    // object stays in its scene and activeSelf_ alone decides.
    UpdateActiveInHierarchy();
}

GameObject* GameObject::Find(std::string_view name) {
    // With several matches the first in AllGameObjects order wins.
    for (GameObject* go : Engine::Current().sceneManager().AllGameObjects())
        if (go->activeInHierarchy_ && go->name == name) return go;
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (GameObject* go : Engine::Current().sceneManager().AllGameObjects())
        if (go->activeInHierarchy_ && go->tag == tag) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : Engine::Current().sceneManager().AllGameObjects())
        if (go->activeInHierarchy_ && go->tag == tag) out.push_back(go);
    return out;
}

void Destroy(GameObject* object) {
    if (object) Engine::Current().ScheduleDestroy(object);
}
void Destroy(Component* component) {
    if (component) Engine::Current().ScheduleDestroy(component);
}
void DestroyImmediate(GameObject* object) {
    if (object) Engine::Current().DestroyNow(object);
}
void DestroyImmediate(Component* component) {
    if (component) Engine::Current().DestroyNow(component);
}

}  // namespace knot
