/*
 * Lists the overlays on show: showing adds one with a fresh order number, hiding removes it, and
 * repeating either call changes nothing.
 */
#include "engine/render/ScreenOverlay.h"

#include <algorithm>

#include "engine/core/StaticReset.h"

namespace knot {
namespace {
StaticReset resetOverlays([] { ScreenOverlay::ResetRegistry(); });
}  // namespace

void ScreenOverlay::ShowOverlay() {
    if (shownFlag_) return;
    shownFlag_ = true;
    showOrder_ = nextOrder_++;
    shown_.push_back(this);
}

void ScreenOverlay::HideOverlay() {
    if (!shownFlag_) return;
    shownFlag_ = false;
    std::erase(shown_, this);
}

}  // namespace knot
