#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {
class Connectable;
class LevelManager;
}  // namespace knot

namespace knot::level {

// The knobs of a built level by their ids in the file ("nailA", "boy.rightHand"),
// in id order; on the level manager's object, for the tools that name knobs.
class LevelKnobs : public Component {
  public:
    std::vector<std::pair<std::string, Ref<Connectable>>> knobs;
    // The ready-made ropes in the file's order, by the knobs they join (the
    // ropes themselves come later); `id` is empty where the file gives none.
    struct ReadyRope {
        std::string id;
        Ref<Connectable> StartCon, EndCon;
    };
    std::vector<ReadyRope> ropes;

    // A ready-made rope by its id or its place ("0" the first); null when there is none.
    const ReadyRope* FindRope(const std::string& name) const;
    // How a tool names the rope at `place`: its id, else its place.
    std::string RopeName(std::size_t place) const;

    // Null when the level has no knob of that id (or it is gone).
    Connectable* Find(const std::string& id) const;
    // The knob's id; empty when it is not one of the level's.
    std::string IdOf(const Connectable* knob) const;

    // The ids of the level `lm` manages; null for a level that keeps none (one built in code).
    static LevelKnobs* Of(const LevelManager& lm);
};

}  // namespace knot::level
