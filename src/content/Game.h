#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "skins/Skins.h"

namespace knot {

class Engine;

// Developer aids from the command line.
struct GameOptions {
    std::string level;          // --level TAG: once start-up is done, go to this level
    bool tap = false;           // --tap: press the tap-to-start of the first level when it shows
    std::optional<Skins> skin;  // --skin NAME: wear it for this run, without saving it
    bool shop = false;          // --shop: open the skin shop once started
};

// Fills the engine's build list with the game's scenes, in build order.
void RegisterGameScenes(Engine& engine, const GameOptions& options = {});

// The JSON object printed by `--report` when a run ends. Keep the field names
// stable: tools and tests read them.
nlohmann::json BuildRunReport(const Engine& engine);

}  // namespace knot
