#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace knot {

// How many ways there are to spend `ropes` ropes on distinct unordered pairs
// of `knobs` knobs: C(C(knobs, 2), ropes), as a set (the order of drawing is
// not a choice of its own). Saturates at the largest value.
std::uint64_t CountChoices(int knobs, int ropes);

// The `index`th pair of `knobs` knobs, in the order (0,1), (0,2) ... (0,k-1), (1,2) ...
std::pair<int, int> PairAt(int knobs, int index);

// The choices to play, each the sorted indices of its pairs (see PairAt):
// every choice, in order, when there are at most `budget`; else `budget`
// distinct ones drawn uniformly with the seed.
std::vector<std::vector<int>> PickChoices(int knobs, int ropes, std::size_t budget, std::uint64_t seed);

// When a chosen swipe may come: game seconds after normal time returns.
// Every quarter of a second over the first four, so that a window a quarter
// of a second wide is not stepped over (see docs/levels.md).
const std::vector<double>& CutMoments();

// One choice of a level: the pairs of the ropes it draws (see PairAt) and,
// for each ready-made rope a swipe may cut, -1 to leave it whole or the
// index in CutMoments() of the moment it is cut (at its middle).
struct Choice {
    std::vector<int> pairs;
    std::vector<int> cuts;
    bool withCut() const;
    auto operator<=>(const Choice&) const = default;
};

// Ways of choosing for `cutRopes` ready-made ropes, leaving each whole or cutting it at one moment.
std::uint64_t CountCutChoices(int cutRopes);
// Every choice: the choices of ropes times those of cuts, saturating.
std::uint64_t CountChoices(int knobs, int ropes, int cutRopes);

// PickChoices over the product: every choice in order (ropes first, then
// cuts, each rope left whole before its moments) when there are at most
// `budget`; else `budget` distinct ones drawn uniformly with the seed.
std::vector<Choice> PickChoices(int knobs, int ropes, int cutRopes, std::size_t budget, std::uint64_t seed);

// The cuts of a choice as "ROPE@SECONDS" each (see ParseAutoplayCut), `cutRopes` naming the ropes.
std::vector<std::string> ChoiceCuts(const std::vector<std::string>& cutRopes, const Choice& choice);

// A choice as ropes to draw, "A-B" each, in its canonical order: pairs by
// index, each drawn from its knob that comes first in `knobIds`.
std::vector<std::string> ChoiceRopes(const std::vector<std::string>& knobIds, const std::vector<int>& choice);

// The choice `ropes` ("A-B" each, in any order or direction) make among
// `knobIds`; none when a rope names a knob not listed or repeats a pair.
std::optional<std::vector<int>> ChoiceOf(const std::vector<std::string>& knobIds,
                                         const std::vector<std::string>& ropes);

// The share of choices a level's place in the build may win (the difficulty
// bands); none for the teaching levels 1-5.
std::optional<double> ShareBand(const std::string& tag);

// What `knot-levels solve` found for one level.
struct SolveResult {
    std::string level, tag;
    int knobs = 0, ropes = 0;
    std::uint64_t choices = 0;
    std::vector<std::string> cutRopes;  // the ready-made ropes a swipe may cut (with CanCut)
    std::uint64_t cutChoices = 0;       // choices that cut at least one of them
    int cutTried = 0, cutWon = 0;       // of those tried and won
    int tried = 0, won = 0;
    int notDrawn = 0;  // tried choices with a rope that could not be drawn as named
    std::vector<std::vector<std::string>> winners;  // up to 5: ropes "A-B", then cuts "cut ROPE@SECONDS"
    bool tipWins = false;
    bool tipTried = false;  // the tip's choice was among those tried (it is played anyway)
    bool hasTip = false;
    bool tipCuts = false;               // the tip cuts ready-made ropes: it is more than a choice of ropes
    std::vector<std::string> knobIds;   // the knobs a press can start from
    std::vector<std::string> knobsOut;  // "id: why" for the level's other knobs
    std::vector<std::string> problems;  // what kept the level from being measured in full

    double share() const { return tried > 0 ? static_cast<double>(won) / tried : 0.0; }
    std::optional<double> band() const { return ShareBand(tag); }
    bool overBand() const { return band() && share() > *band(); }
    // One line of `knot-levels solve --json`; other tools read these fields.
    nlohmann::ordered_json ToJson() const;
};

}  // namespace knot
