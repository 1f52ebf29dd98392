#pragma once
#include <functional>

namespace knot::RopeInput {

// Whether the pointer is over the user interface. Rope drawing and the cut
// gesture ignore such presses. The GUI plugs its own test in here; until it
// does, nothing is interface. Reset with every engine.
extern std::function<bool()> IsPointerOverUIObject;

bool PointerOverUI();

}  // namespace knot::RopeInput
