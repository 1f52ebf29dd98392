/*
 * Sets up a level's backdrop and bottom hazard, then lets the creative version change them while
 * playing. Awake shows the hazard; Start may switch to the demon weather, fits the object to the
 * level camera and only then calls SetUpWeather, which depends on the final weatherType. In the
 * creative version Update applies the GameManager's green screen and hell fire states again each
 * frame, so ShowGreenScreen and ShowHellFire must bear repeated calls.
 */
#include "flow/EnvC.h"

#include "characters/CharacterC.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "ui/UIGameHud.h"

namespace knot {
namespace {

constexpr WeatherTypes kWeathers[] = {WeatherTypes::Sunny, WeatherTypes::Rainy, WeatherTypes::Snowy,
                                      WeatherTypes::RainyHell};

void SetShown(const Ref<GameObject>& object, bool show) {
    if (GameObject* go = object.get()) go->SetActive(show);
}

// How much lighter (or, for the bright sunny sky, darker) the HUD buttons
// are than the sky behind them, so they stand out from it.
float ButtonShade(WeatherTypes w) {
    switch (w) {
        case WeatherTypes::Sunny:
            return -0.1f;
        case WeatherTypes::Rainy:
            return 0.14f;
        case WeatherTypes::Snowy:
            return 0.2f;
        case WeatherTypes::RainyHell:
            return 0.18f;
    }
    return 0;
}

bool LevelHasBadGuy() {
    for (CharacterC* c : FindObjectsOfType<CharacterC>(true))
        if (c->IsBadGuy) return true;
    return false;
}

}  // namespace

void EnvC::Awake() {
    Instance = this;
    if (GameManager::Instance) {
        // Spikes are the default; a custom state simply replaces them, as the later call sets both
        // hazard objects anew.
        ShowHellFire(HellFireState::Spikes);
        if (useCustomSpikesHellFire) ShowHellFire(customHellFireState);
    }
}

void EnvC::Start() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->CreativeVersion) SetShown(greenScreen, false);
    // A bad guy in the level overrides the weather it was given. This has to happen before
    // SetUpWeather, or the sky, clouds and button colours would follow the old weather.
    if (autoDemonWeather && LevelHasBadGuy()) {
        weatherType = WeatherTypes::RainyHell;
        if (!useCustomSpikesHellFire) ShowHellFire(HellFireState::HellFire_Spkies);
    }
    LevelManager* lm = LevelManager::Instance.get();
    if (Camera* cam = lm ? lm->Camera_.get() : nullptr) {
        const float k = cam->orthographicSize * 0.125f;
        const Vec3 s = transform().localScale();
        // The factor replaces x and y instead of multiplying them, so only z survives from the
        // built scale: a camera of size 12 gives 1.5 for both.
        transform().SetLocalScale({k, k, s.z});
    }
    SetUpWeather();
}

void EnvC::Update() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->CreativeVersion) return;
    ShowGreenScreen(gm->CanShowGreenScreen());
    ShowHellFire(gm->GetHellFireState());
}

void EnvC::SetUpWeather() {
    // All groups go off first, so one left active in the scene cannot show beside the chosen
    // weather.
    for (WeatherTypes w : kWeathers)
        if (GameObject* g = WeatherGroup(w)) g->SetActive(false);
    GameObject* group = WeatherGroup(weatherType);
    if (group) group->SetActive(true);
    if (SpriteRenderer* sky = WeatherSky(weatherType)) {
        // The shade is added to each colour channel: red 0.5 in a rainy sky gives 0.64 on the
        // buttons, red 0.9 in a sunny one gives 0.8.
        const float d = ButtonShade(weatherType);
        const Color c = sky->color;
        if (UIGameHud* hud = UIGameHud::Instance.get())
            hud->SetButtonColors({c.r + d, c.g + d, c.b + d, c.a + 1});
    }
    if (genClouds) {
        if (GameManager* gm = GameManager::Instance.get()) {
            const int count = weatherType == WeatherTypes::Sunny ? 10 : 30;
            // The clouds become children of the weather group, so they are switched off and on
            // with it when the green screen comes and goes.
            gm->GenClouds(couldsGenBottomY, count, CloudColor(weatherType),
                          group ? &group->transform() : nullptr, 0.7f);
        }
    }
}

void EnvC::ShowHellFire(HellFireState h) {
    if (!bottomDanger) {
        SetShown(hellFire, false);
        SetShown(groundSpikes, false);
        return;
    }
    // Each case sets both objects, so the result does not depend on what was shown before.
    switch (h) {
        case HellFireState::Spikes:
            SetShown(groundSpikes, true);
            SetShown(hellFire, false);
            break;
        case HellFireState::HellFire:
            SetShown(hellFire, true);
            SetShown(groundSpikes, false);
            break;
        case HellFireState::HellFire_Spkies:
            SetShown(hellFire, true);
            SetShown(groundSpikes, true);
            break;
    }
}

void EnvC::ShowGreenScreen(bool show) {
    // Only the group of the current weatherType returns; the other three stay as SetUpWeather left
    // them, switched off.
    if (show) {
        for (WeatherTypes w : kWeathers)
            if (GameObject* g = WeatherGroup(w)) g->SetActive(false);
    } else if (GameObject* g = WeatherGroup(weatherType)) {
        g->SetActive(true);
    }
    for (const Ref<GameObject>& smoke : smokes)
        SetShown(smoke, !show);
    SetShown(greenScreen, show);
}

GameObject* EnvC::WeatherGroup(WeatherTypes w) const {
    switch (w) {
        case WeatherTypes::Sunny:
            return sunny.get();
        case WeatherTypes::Rainy:
            return rainy.get();
        case WeatherTypes::Snowy:
            return snowy.get();
        case WeatherTypes::RainyHell:
            return rainyHell.get();
    }
    return nullptr;
}

SpriteRenderer* EnvC::WeatherSky(WeatherTypes w) const {
    switch (w) {
        case WeatherTypes::Sunny:
            return sunnySky.get();
        case WeatherTypes::Rainy:
            return rainySky.get();
        case WeatherTypes::Snowy:
            return snowySky.get();
        case WeatherTypes::RainyHell:
            return rainyHellSky.get();
    }
    return nullptr;
}

Color EnvC::CloudColor(WeatherTypes w) const {
    switch (w) {
        case WeatherTypes::Sunny:
            return sunnyColor;
        case WeatherTypes::Rainy:
            return rainyColor;
        case WeatherTypes::Snowy:
            return snowyColor;
        case WeatherTypes::RainyHell:
            return rainyHellColor;
    }
    return Color::White();
}

}  // namespace knot
