#pragma once
#include <nlohmann/json.hpp>

namespace knot {

class Engine;

// Fills the engine's build list with the game's scenes, in build order.
void RegisterGameScenes(Engine& engine);

// The JSON object printed by `--report` when a run ends. Keep the field names
// stable: tools and tests read them.
nlohmann::json BuildRunReport(const Engine& engine);

}  // namespace knot
