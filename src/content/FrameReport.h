#pragma once
#include <nlohmann/json.hpp>

#include "engine/core/FrameProfile.h"

namespace knot {

// `frameMs` of a run report: p50, p99 and max of the frame's CPU time in
// milliseconds, and the same for `update` (input, fixed steps with physics,
// scripts), `render` (with its `drawList` and `backend`) and `game` (update
// and draw list: what the game costs, the rasteriser or driver aside).
nlohmann::ordered_json FrameMsJson(const FrameProfile& profile);

}  // namespace knot
