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

LevelKnobs* LevelKnobs::Of(const LevelManager& lm) {
    return lm.gameObject().GetComponent<LevelKnobs>();
}

}  // namespace knot::level
