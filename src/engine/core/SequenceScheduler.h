#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class Component;

// Runs the started sequences of all components at their stage of the frame.
class SequenceScheduler {
  public:
    enum class Stage { FixedStep, AfterUpdate, EndOfFrame };

    ~SequenceScheduler();

    SequenceHandle Start(Component& owner, Sequence sequence);
    void Stop(SequenceHandle handle);
    void StopAll(Component& owner);
    bool IsRunning(SequenceHandle handle) const;

    void Run(Stage stage);
    // Frees the entries of finished and stopped sequences; between stages only.
    void Compact();
    void Clear();
    std::size_t runningCount() const;

  private:
    struct Entry {
        std::uint64_t id;
        Component* owner;  // identity only; read through ownerRef
        Ref<Component> ownerRef;
        Sequence::Handle root;
        bool running = false;
        bool stopped = false;
    };

    void Step(Entry& entry);
    void Finish(Entry& entry);
    bool Ready(const Entry& entry, Stage stage);
    Entry* Find(SequenceHandle handle) const;

    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 1;
    int walking_ = 0;
};

}  // namespace knot
