#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace knot {

namespace detail {
// Shared between an object and every Ref to it; cleared when the object is deleted.
struct LifeToken {
    bool alive = true;
};
}  // namespace detail

// Thrown when code dereferences a Ref whose object is gone. The engine catches
// it around every hook, logs it and goes on, so a stale reference in a level
// script costs one hook call, not the process.
class MissingReferenceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Base of everything that lives in a scene and can be referred to weakly.
class Object {
  public:
    Object() : life_(std::make_shared<detail::LifeToken>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<detail::LifeToken>& lifeToken() const { return life_; }

  private:
    std::shared_ptr<detail::LifeToken> life_;
};

// A weak handle: true while its object exists, false once the object has been
// deleted (a deferred Destroy deletes at the end of the frame step).
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}           // NOLINT: a null Ref reads like a null pointer
    Ref(T* object) : ptr_(object) {  // NOLINT: taking a Ref to a live object is the common case
        if (object) life_ = object->lifeToken();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : ptr_(other.get()) {  // NOLINT
        if (ptr_) life_ = other.token();
    }

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }

    // Compares identity; two dead Refs to different objects stay unequal, as
    // their pointers still tell them apart.
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return raw() == o.raw();
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    // The pointer even when dead: only for identity, never for access.
    const void* raw() const { return ptr_; }
    const std::shared_ptr<detail::LifeToken>& token() const { return life_; }

  private:
    T& deref() const {
        T* p = get();
        if (!p) throw MissingReferenceError("the object behind this reference no longer exists");
        return *p;
    }

    T* ptr_ = nullptr;
    std::shared_ptr<detail::LifeToken> life_;
};

}  // namespace knot
