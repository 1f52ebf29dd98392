#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "flow/EnvC.h"

namespace knot {

class SpriteRenderer;
class Transform;

// A level's environment as plain values, as a level file states it.
struct EnvSettings {
    WeatherTypes weather = WeatherTypes::Sunny;
    // Where the level camera looks; the environment is centred on it.
    Vec2 center{0, 0};
    bool autoDemonWeather = true;
    bool genClouds = true;
    float couldsGenBottomY = 2;
    bool bottomDanger = true;
    bool useCustomSpikesHellFire = false;
    HellFireState customHellFireState = HellFireState::Spikes;
    // Drifting smoke wisps along the bottom (hidden under the green screen).
    bool smokes = true;
};

// The environment object of a level: the four weather groups with their
// skies, rain, snow and the hell glow; the ground spikes (a real Sharp) and
// the hell fire (a real kill zone) along the bottom of a size-8 view; the
// green screen. EnvC picks what shows on its first frame.
EnvC* CreateEnvironment(const EnvSettings& settings, Transform* parent = nullptr);

// The cloud templates that GameManager::GenClouds scatters: white puffs,
// tinted by the weather's cloud colour.
std::vector<Prefab<SpriteRenderer>> CloudPrefabs();

}  // namespace knot
