#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "engine/render/Sprite.h"
#include "flow/EnvC.h"

namespace knot {

class GradientRenderer;
class ParticleSystem;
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
// the hell fire (a real kill zone) along the bottom of a size-8 view, as
// wide as the screen shows it (ViewWidth); the green screen. EnvC picks what
// shows on its first frame.
EnvC* CreateEnvironment(const EnvSettings& settings, Transform* parent = nullptr);

// The cloud templates that GameManager::GenClouds scatters: white puffs,
// tinted by the weather's cloud colour.
std::vector<Prefab<SpriteRenderer>> CloudPrefabs();

// The pieces backdrops are made of, shared with the menu's. Every backdrop
// draws below sorting order 0, behind the level or the menu's objects.
namespace BackdropLooks {

inline constexpr int kSkyOrder = -100;
inline constexpr int kSunOrder = -96;
inline constexpr int kCloudOrder = -90;
inline constexpr int kHillOrder = -85;
inline constexpr int kWeatherOrder = -80;
inline constexpr int kSmokeOrder = -75;
inline constexpr int kGreenScreenOrder = -70;
inline constexpr int kThrownOrder = -60;

SpriteRenderer* Picture(Transform& parent, const std::string& name, Sprite sprite, Color color, int order,
                        Vec3 local = {}, float rotation = 0);
// How wide a backdrop must be to fill a size-8 view on this screen, with a
// margin: 16 for any phone or tablet shape, more for a wide window.
float ViewWidth();
// A sky over the whole of a size-8 view, fading from `top` to `bottom`.
GradientRenderer* Sky(Transform& parent, Color top, Color bottom, float midpoint, float width = ViewWidth());
// Streaks falling across the whole view, already falling when it shows.
ParticleSystem* Rain(Transform& parent, Color color, float rate, float width = ViewWidth());

}  // namespace BackdropLooks

}  // namespace knot
