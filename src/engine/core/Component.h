#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;

// Which hooks a component type overrides; found at compile time, so the frame
// loop only visits components that have something to do.
enum HookMask : std::uint32_t {
    kHookFixedUpdate = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookCollision = 1u << 3,
    kHookTrigger = 1u << 4,
    kHookApplicationPause = 1u << 5,
};

// Behaviour attached to a GameObject. The engine calls the hooks in this
// order: Awake (when created on an active object, else at first activation),
// OnEnable, Start (before the first Update), then each frame FixedUpdate per
// physics step with the contact hooks, Update, LateUpdate; OnDisable when
// disabled or deactivated, OnDestroy when destroyed. Every hook runs inside a
// guard: an exception is logged with the object and component, and the frame
// goes on.
class Component : public Object {
  public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    // The demangled class name, for log lines.
    std::string typeName() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy: the hooks run.
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Runs the sequence's first step now, up to its first wait. A sequence
    // stops when this component is disabled or destroyed. Starting one on a
    // component that is not active and enabled logs an error and does nothing.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();
    bool IsSequenceRunning(SequenceHandle handle) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionStay2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerStay2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    std::uint32_t hooks() const { return hooks_; }

    template <class T>
    static constexpr std::uint32_t HooksOf();

  private:
    friend class GameObject;
    friend class Engine;
    friend class SequenceScheduler;

    GameObject* gameObject_ = nullptr;
    std::uint32_t hooks_ = 0;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awoken_ = false;
    bool enableHookCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool pendingDestroy_ = false;
    bool destroyHooksRun_ = false;
    int runningSequences_ = 0;
    int listIndex_[3] = {-1, -1, -1};  // slots in the engine's fixed, update and late lists
};

template <class T>
constexpr std::uint32_t Component::HooksOf() {
    std::uint32_t mask = 0;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::OnCollisionEnter2D), void (Component::*)(const Collision2D&)> ||
        !std::is_same_v<decltype(&T::OnCollisionStay2D), void (Component::*)(const Collision2D&)> ||
        !std::is_same_v<decltype(&T::OnCollisionExit2D), void (Component::*)(const Collision2D&)>)
        mask |= kHookCollision;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter2D), void (Component::*)(Collider2D&)> ||
        !std::is_same_v<decltype(&T::OnTriggerStay2D), void (Component::*)(Collider2D&)> ||
        !std::is_same_v<decltype(&T::OnTriggerExit2D), void (Component::*)(Collider2D&)>)
        mask |= kHookTrigger;
    if (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>)
        mask |= kHookApplicationPause;
    return mask;
}

}  // namespace knot
