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

    // Null when the level has no knob of that id (or it is gone).
    Connectable* Find(const std::string& id) const;
    // The knob's id; empty when it is not one of the level's.
    std::string IdOf(const Connectable* knob) const;

    // The ids of the level `lm` manages; null for a level that keeps none (one built in code).
    static LevelKnobs* Of(const LevelManager& lm);
};

}  // namespace knot::level
