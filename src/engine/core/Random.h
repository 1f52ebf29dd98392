#pragma once
#include <cstdint>
#include <random>

namespace knot {

// The game's one source of randomness; `--seed N` makes a run repeatable.
class Random {
  public:
    static void InitState(std::uint64_t seed);
    // Uniform in [min, max) for integers, like every range the game draws.
    static int Range(int min, int maxExclusive);
    // Uniform in [min, max] for floats.
    static float Range(float min, float max);
    static float value();  // [0, 1]

    static std::mt19937_64& engine();
};

}  // namespace knot
