#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class GameObject;
class SpriteRenderer;

enum class WeatherTypes : std::int32_t { Sunny = 0, Rainy = 1, Snowy = 2, RainyHell = 3 };

enum class HellFireState : std::int32_t { Spikes = 0, HellFire = 1, HellFire_Spkies = 2 };

// The level's backdrop and bottom hazard: one of four weathers with its sky
// and clouds, ground spikes and/or hell fire along the bottom of the view,
// and a plain green screen for recording. The object scales itself with the
// level camera (size 8 leaves it as built), so it is built for a camera of
// size 8 centred on the object.
class EnvC : public Component {
  public:
    static inline Ref<EnvC> Instance;

    bool autoDemonWeather = true;
    Ref<GameObject> groundSpikes;
    Ref<GameObject> hellFire;
    Ref<GameObject> sunny, rainy, snowy, rainyHell;
    // The sky of each weather; its colour also tints the HUD buttons.
    Ref<SpriteRenderer> sunnySky, rainySky, snowySky, rainyHellSky;
    WeatherTypes weatherType = WeatherTypes::Sunny;
    Color sunnyColor = Color::White();
    Color rainyColor = Color::White();
    Color snowyColor = Color::White();
    Color rainyHellColor = Color::White();
    float couldsGenBottomY = 2;  // lowest cloud height, world units
    Ref<GameObject> greenScreen;
    // Hidden while the green screen shows.
    std::vector<Ref<GameObject>> smokes;
    bool genClouds = true;
    bool bottomDanger = true;
    bool useCustomSpikesHellFire = false;
    HellFireState customHellFireState = HellFireState::Spikes;

    WeatherTypes WeatherType() const { return weatherType; }

    void Awake() override;
    void Start() override;
    void Update() override;

    // Shows the bottom hazard `h`; a level without a bottom danger shows none.
    virtual void ShowHellFire(HellFireState h);
    // Green screen on: no weather group and no smoke shows. Off: exactly
    // the level's weather group comes back.
    virtual void ShowGreenScreen(bool show);

    // The group, sky and cloud colour of a weather (null/white for none).
    GameObject* WeatherGroup(WeatherTypes w) const;
    SpriteRenderer* WeatherSky(WeatherTypes w) const;
    Color CloudColor(WeatherTypes w) const;

  private:
    void SetUpWeather();
};

}  // namespace knot
