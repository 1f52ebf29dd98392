/*
 * Draws the game's random values from one static generator, seeded from the system on first use
 * until InitState reseeds it.
 */
#include "engine/core/Random.h"

namespace knot {
namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 generator(std::random_device{}());
    return generator;
}
}  // namespace

void Random::InitState(std::uint64_t seed) {
    Generator().seed(seed);
}

int Random::Range(int min, int maxExclusive) {
    // An empty range returns min without advancing the generator.
    if (maxExclusive <= min) return min;
    // The distribution includes both ends, hence the minus one: Range(0, 3) yields 0, 1 or 2.
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Generator());
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(Generator());
}

float Random::value() {
    return Range(0.0f, 1.0f);
}

std::mt19937_64& Random::engine() {
    return Generator();
}

}  // namespace knot
