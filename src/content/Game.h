#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneManager.h"

#include "skins/Skins.h"

namespace knot {

class Engine;

// What `--autoplay` does once a level's drawing phase begins.
enum class AutoplayMode {
    None,
    Tips,    // draws the level's tip ropes with the pointer, one after another
    Idle,    // draws nothing and hands the level to normal time, as a spent allowance does
    Ropes,   // draws the ropes it is given ("A-B", knob ids of the level file), one after another
    Survey,  // draws nothing; lists the knobs a press can start from (for knot-levels solve)
};
// "tips" or "idle"; nothing for any other word.
std::optional<AutoplayMode> ParseAutoplayMode(std::string_view word);

// A swipe across one of the level's ready-made ropes, in normal time.
struct AutoplayCut {
    std::string rope;  // its id in RopeManager.premadeRopes, or its place there ("0" the first)
    float at = 0.5f;   // share of its length from its StartCon
    double after = 0;  // game seconds after normal time returns
    bool operator==(const AutoplayCut&) const = default;
};

// What `--autoplay WORD` asks for: "tips", "idle" or "ropes:A-B,C-D", the
// last two optionally followed by "/cuts:ROPE@SECONDS,...".
struct AutoplayChoice {
    AutoplayMode mode = AutoplayMode::None;
    std::vector<std::string> ropes;  // for Ropes: "A-B" each, split into knobs against the level
    std::vector<AutoplayCut> cuts;   // for Ropes and Idle: swipes once the ropes are drawn
};
// The choice, or why the word is not one. A rope list is split on ',';
// each rope is split into its two knobs at the '-' that names two knobs of
// the level once it plays (ids may hold a '-'), so here it only needs one.
std::optional<AutoplayChoice> ParseAutoplay(std::string_view word, std::string& error);
// "ROPE@SECONDS" (cut at the rope's middle) or "ROPE@SECONDS@AT"; none, with the error, for anything else.
std::optional<AutoplayCut> ParseAutoplayCut(std::string_view word, std::string& error);
// The cut as ParseAutoplayCut reads it.
std::string ToString(const AutoplayCut& cut);

// Developer aids from the command line.
struct GameOptions {
    std::string level;  // --level TAG: once start-up is done, go to this level
    bool tap = false;   // --tap: press the tap-to-start of the first level when it shows
    AutoplayMode autoplay = AutoplayMode::None;  // --autoplay MODE
    std::vector<std::string> autoplayRopes;      // --autoplay ropes:A-B,...: the ropes to draw
    std::vector<AutoplayCut> autoplayCuts;       // --autoplay .../cuts:...: the swipes after them
    // Moves every press and release to a random point of its knob's touch
    // circle and pauses 0-0.5 s of real time between ropes; seeded.
    std::optional<std::uint64_t> autoplayJitter;
    std::optional<Skins> skin;  // --skin NAME: wear it for this run, without saving it
    bool shop = false;          // --shop: open the skin shop once started
    bool creative = false;      // --creative: run as the creative version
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
