/*
 * Holds a replaceable pointer test; with none plugged in, PointerOverUI answers false, so callers
 * need no check.
 */
#include "rope/RopeInput.h"

#include "engine/core/StaticReset.h"

namespace knot::RopeInput {

std::function<bool()> IsPointerOverUIObject;

namespace {
StaticReset resetHook([] { IsPointerOverUIObject = nullptr; });
}

bool PointerOverUI() {
    return IsPointerOverUIObject && IsPointerOverUIObject();
}

}  // namespace knot::RopeInput
