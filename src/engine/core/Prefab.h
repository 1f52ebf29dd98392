#pragma once
#include <functional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace knot {

// A template object: a function that builds a fresh object tree and returns
// its T. Copying a template means calling it; there is no deep copy. The tree
// is built inside a construction scope, so the builder's field values are in
// place before anything wakes; Awake and OnEnable run before Instantiate
// returns (unless an outer scope is still open).
template <class T>
class Prefab {
  public:
    using Builder = std::function<T*()>;

    Prefab() = default;
    Prefab(Builder builder) : build_(std::move(builder)) {}  // NOLINT: a builder is a template

    explicit operator bool() const { return static_cast<bool>(build_); }

    // A copy under `parent` keeping the template's local pose; a root of the
    // active scene without one. Null (with a log line) for an empty template.
    T* Instantiate(Transform* parent = nullptr) const {
        Engine::ConstructionScope scope;
        T* t = Build();
        if (t && parent) t->transform().root().SetParent(parent, false);
        return t;
    }
    // A copy whose root sits at the world `position` with no rotation.
    T* Instantiate(Vec3 position, Transform* parent = nullptr) const {
        Engine::ConstructionScope scope;
        T* t = Build();
        if (!t) return nullptr;
        Transform& root = t->transform().root();
        if (parent) root.SetParent(parent, false);
        root.SetPosition(position);
        root.SetRotationZ(0);
        return t;
    }

  private:
    T* Build() const {
        if (!build_) {
            Log::Error("Prefab: the template is empty; nothing was made");
            return nullptr;
        }
        return build_();
    }

    Builder build_;
};

}  // namespace knot
