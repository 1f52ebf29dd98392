#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace knot {

// A list of listeners wired by scene builders. Invoke walks a snapshot, so a
// listener may add or remove listeners (or clear the list) while it runs.
template <class... Args>
class EventList {
  public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener) {
        int id = nextId_++;
        listeners_.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return id;
    }

    // Binds a member of a scene object; skipped once the object is gone.
    template <class T>
    int AddListener(Ref<T> receiver, void (T::*method)(Args...)) {
        return AddListener([receiver, method](Args... args) {
            if (T* r = receiver.get()) (r->*method)(args...);
        });
    }

    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    bool IsBound() const { return !listeners_.empty(); }
    std::size_t size() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        auto snapshot = listeners_;
        for (auto& entry : snapshot)
            (*entry.fn)(args...);
    }

  private:
    struct Entry {
        int id;
        std::shared_ptr<Listener> fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

}  // namespace knot
