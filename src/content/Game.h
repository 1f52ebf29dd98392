#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/SceneManager.h"

#include "skins/Skins.h"

namespace knot {

class Engine;

// What `--autoplay` does once a level's drawing phase begins.
enum class AutoplayMode {
    None,
    Tips,  // draws the level's tip ropes with the pointer, one after another
    Idle,  // draws nothing and hands the level to normal time, as a spent allowance does
};
// "tips" or "idle"; nothing for any other word.
std::optional<AutoplayMode> ParseAutoplayMode(std::string_view word);

// Developer aids from the command line.
struct GameOptions {
    std::string level;  // --level TAG: once start-up is done, go to this level
    bool tap = false;   // --tap: press the tap-to-start of the first level when it shows
    AutoplayMode autoplay = AutoplayMode::None;  // --autoplay MODE
    std::optional<Skins> skin;                   // --skin NAME: wear it for this run, without saving it
    bool shop = false;                           // --shop: open the skin shop once started
    bool creative = false;                       // --creative: run as the creative version
};

// The main scene's entry of the build list, with the developer aids that the
// options ask for; tools and tests put it before levels of their own.
BuildScene MainSceneEntry(const GameOptions& options);

// Fills the engine's build list with the game's scenes, in build order.
void RegisterGameScenes(Engine& engine, const GameOptions& options = {});

// The JSON object printed by `--report` when a run ends. Keep the field names
// stable: tools and tests read them.
nlohmann::json BuildRunReport(const Engine& engine);

}  // namespace knot
