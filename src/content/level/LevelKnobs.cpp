/*
 * Finds a built level's knobs and ready-made ropes by name, and turns a knob or a rope's place
 * back into a name, by plain scans of the two lists.
 */
#include "content/level/LevelKnobs.h"

#include "engine/core/GameObject.h"
#include "flow/LevelManager.h"
#include "rope/Connectable.h"

namespace knot::level {

Connectable* LevelKnobs::Find(const std::string& id) const {
    for (const auto& [name, knob] : knobs)
        if (name == id) return knob.get();
    return nullptr;
}

std::string LevelKnobs::IdOf(const Connectable* knob) const {
    if (!knob) return "";
    for (const auto& [name, k] : knobs)
        if (k.get() == knob) return name;
    return "";
}

const LevelKnobs::ReadyRope* LevelKnobs::FindRope(const std::string& name) const {
    for (const ReadyRope& r : ropes)
        if (!r.id.empty() && r.id == name) return &r;
    // Ids were tried first, so a rope with the id "2" wins over place 2. At most four digits reach
    // stoul, so it cannot throw: "007" gives place 7, "-1" gives null.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 4)
        return nullptr;
    const std::size_t place = std::stoul(name);
    return place < ropes.size() ? &ropes[place] : nullptr;
}

std::string LevelKnobs::RopeName(std::size_t place) const {
    if (place >= ropes.size()) return "";
    return ropes[place].id.empty() ? std::to_string(place) : ropes[place].id;
}

LevelKnobs* LevelKnobs::Of(const LevelManager& lm) {
    return lm.gameObject().GetComponent<LevelKnobs>();
}

}  // namespace knot::level
