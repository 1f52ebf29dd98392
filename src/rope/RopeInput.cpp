#include "rope/RopeInput.h"

#include "engine/core/StaticReset.h"
#include "util/UtilityGui.h"

namespace knot::RopeInput {

std::function<bool()> IsPointerOverUIObject = [] { return Utility::IsPointerOverUIObject(); };

namespace {
StaticReset resetHook([] { IsPointerOverUIObject = [] { return Utility::IsPointerOverUIObject(); }; });
}

bool PointerOverUI() {
    return IsPointerOverUIObject && IsPointerOverUIObject();
}

}  // namespace knot::RopeInput
