/*
 * Gives the game flow its shared vocabulary of round outcomes, level stages and time settings,
 * with fixed integer values for each name.
 */
#pragma once
#include <cstdint>

namespace knot {

enum class GameStates : std::int32_t { Playing = 0, Win = 1, Lose = 2 };

enum class LevelStates : std::int32_t { StartingScene = 0, PlayingSuperSlowTime = 1, PlayingNormalTime = 2 };

enum class TimeTypes : std::int32_t {
    Normal = 0,
    SuperSlow = 1,
    Slow = 2,
    AlmostFreeze = 3,
    Freeze = 4,
    SlowA = 5
};

const char* ToString(GameStates s);
const char* ToString(LevelStates s);

}  // namespace knot
