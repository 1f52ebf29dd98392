#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/level/LevelData.h"
#include "engine/render/Bitmap.h"

namespace knot {

// A level scene of a content folder's build list and the file it is read from.
struct BuildLevel {
    std::string scene;  // "12-Name"
    std::string tag;    // "12"
    std::filesystem::path file;
};
// The levels of `contentDir`/build.json in build order (a broken list is
// logged, as the game logs it; what can be kept is kept).
std::vector<BuildLevel> BuildLevels(const std::filesystem::path& contentDir);

// The level file's "title", else the scene name (also when the file cannot be read).
std::string LevelTitle(const BuildLevel& level);

// The knobs a press can start a rope from: free hands, nails, and the knobs
// of bodies and barrels, less those that hold a ready-made rope.
int CountKnobs(const level::LevelData& level);
// The mechanics a level uses, read from its file, in a fixed order: its
// people and demons, the entity kinds, cutting, ready-made and stiff ropes,
// delayed actions, slides, gravity, weather, the bottom hazard, its script.
std::vector<std::string> Mechanics(const level::LevelData& level);

// One line of `knot-levels solve --json`, the fields the catalogue uses.
struct SolveLine {
    std::string level;
    long long choices = 0, tried = 0, won = 0;
    double share = 0;
    bool tipWins = false;
    std::optional<double> band;
    bool overBand = false;
};
// The line, or none with `error` saying what is wrong with it.
std::optional<SolveLine> ParseSolveLine(std::string_view line, std::string& error);

// Lines of a file by level; a later line for a level replaces an earlier one.
// Bad lines are skipped, each named in `errors` as "file: line N: reason".
std::map<std::string, SolveLine> ReadSolveFile(const std::filesystem::path& file,
                                               std::vector<std::string>& errors);
// From `knot-levels check --json` lines: each level's tip play, game seconds
// from its drawing phase to the verdict.
std::map<std::string, double> ReadCheckSeconds(const std::filesystem::path& file,
                                               std::vector<std::string>& errors);

// A row of the catalogue.
struct CatalogueRow {
    BuildLevel level;
    std::string title;
    int ropes = 0, knobs = 0;
    std::vector<std::string> mechanics;
    int money = 0, tipReward = 0;
    std::string error;  // the file could not be read: the rest is empty
};
CatalogueRow DescribeLevel(const BuildLevel& level);

// The Markdown table: a dash where a level's share was not measured.
std::string CatalogueMarkdown(const std::vector<CatalogueRow>& rows,
                              const std::map<std::string, SolveLine>& solved);

// The difficulty curve: share won and tip-play game seconds per level in
// build order, the bands as lines, axes and labels.
struct CurvePoint {
    std::string tag;
    std::optional<double> share, seconds, band;
};
Bitmap DrawCurve(const std::vector<CurvePoint>& points, int width = 1400, int height = 700);

}  // namespace knot
