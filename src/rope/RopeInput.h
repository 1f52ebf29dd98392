#pragma once
#include <functional>

namespace knot::RopeInput {

// Whether the pointer is over the user interface. Rope drawing and the cut
// gesture ignore such presses. The interface toolkit's test by default;
// tests may put their own in. Reset with every engine.
extern std::function<bool()> IsPointerOverUIObject;

bool PointerOverUI();

}  // namespace knot::RopeInput
