/*
 * Builds a level's backdrop from simple sprites, particle emitters and two bottom hazards, fitted
 * to the camera's view. The weather is settled first, since it picks the colours from LookOf, the
 * sun or moon, the number of clouds and the emitters made by Falling. The parts hang under one
 * root object placed at the camera position, so the drawing helpers work in offsets from the
 * view's centre. The component on that root is returned as an EnvC, and ShowHellFire on it later
 * switches the spikes and the fire made here.
 */
#include "content/level/LevelEnvironment.h"

#include <cmath>
#include <vector>

#include "characters/CharacterTemplates.h"
#include "characters/KillOnTriggerEnter2D.h"
#include "characters/Sharp.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/EnvC.h"
#include "flow/GameManager.h"

namespace knot::level {
namespace {

// Lowest layer of the backdrop. The other parts add to it: glow +1, sun or moon +2, clouds +3,
// hills +4, falling weather +6, so the whole stack stays below zero.
constexpr int kSkyOrder = -100;

struct WeatherLook {
    Color top, bottom, cloud, hills;
};

WeatherLook LookOf(WeatherTypes w) {
    switch (w) {
        case WeatherTypes::Rainy:
            return {{0.36f, 0.45f, 0.56f}, {0.62f, 0.69f, 0.75f}, {0.5f, 0.55f, 0.62f}, {0.3f, 0.42f, 0.36f}};
        case WeatherTypes::Snowy:
            return {{0.62f, 0.74f, 0.86f}, {0.9f, 0.94f, 0.98f}, {0.97f, 0.98f, 1}, {0.93f, 0.95f, 0.98f}};
        case WeatherTypes::RainyHell:
            return {
                {0.16f, 0.03f, 0.07f}, {0.56f, 0.12f, 0.06f}, {0.38f, 0.08f, 0.1f}, {0.22f, 0.05f, 0.06f}};
        case WeatherTypes::Sunny:
        default:
            return {{0.38f, 0.68f, 0.95f}, {0.78f, 0.91f, 0.99f}, {1, 1, 1, 0.95f}, {0.45f, 0.72f, 0.36f}};
    }
}

SpriteRenderer* Draw(Transform& parent, const char* name, Sprite sprite, Color color, int order, Vec2 at) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform().SetLocalPosition({at.x, at.y, 0});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->color = color;
    r->sortingOrder = order;
    return r;
}

// Stands in for the full environment: the weather's sky, clouds, hills and
// falling weather, and the bottom hazard, switched as the flow asks.
class LevelBackdrop : public EnvC {
  public:
    Ref<GameObject> groundSpikes, hellFire;
    bool bottomDanger = true;

    void ShowHellFire(HellFireState h) override {
        GameObject* spikes = groundSpikes.get();
        GameObject* fire = hellFire.get();
        // With the danger turned off, a value matching none of the states compared below makes
        // both tests false, so both hazards are switched off whatever was asked.
        if (!bottomDanger) h = static_cast<HellFireState>(-1);
        if (spikes) spikes->SetActive(h == HellFireState::Spikes || h == HellFireState::HellFire_Spkies);
        if (fire) fire->SetActive(h == HellFireState::HellFire || h == HellFireState::HellFire_Spkies);
    }
};

void Clouds(Transform& parent, const WeatherLook& look, float left, float right, float bottom, float top,
            int count) {
    for (int i = 0; i < count; ++i) {
        Vec2 at{Random::Range(left, right), Random::Range(bottom, top)};
        float w = Random::Range(1.4f, 2.6f);
        GameObject* cloud = GameObject::Create("Cloud", &parent);
        cloud->transform().SetLocalPosition({at.x, at.y, 0});
        // A cloud is a flat capsule with two overlapping circles raised off its centre. For w = 2
        // the capsule is 2 by 0.72, with circles at (-0.24, 0.28) and (0.36, 0.2).
        Draw(cloud->transform(), "Puff", Sprite::Capsule({w, w * 0.36f}), look.cloud, kSkyOrder + 3, {});
        Draw(cloud->transform(), "Puff", Sprite::Circle(w * 0.5f), look.cloud, kSkyOrder + 3,
             {-w * 0.12f, w * 0.14f});
        Draw(cloud->transform(), "Puff", Sprite::Circle(w * 0.36f), look.cloud, kSkyOrder + 3,
             {w * 0.18f, w * 0.1f});
    }
}

void Falling(Transform& parent, WeatherTypes w, float left, float right, float top) {
    if (w == WeatherTypes::Sunny) return;
    const int emitters = 6;
    for (int i = 0; i < emitters; ++i) {
        GameObject* go = GameObject::Create("Weather", &parent);
        // Puts each emitter at the middle of its own sixth of the width: from -6 to 6 they stand
        // at -5, -3, -1, 1, 3 and 5.
        float x = left + (right - left) * (static_cast<float>(i) + 0.5f) / emitters;
        go->transform().SetLocalPosition({x, top + 0.5f, 0});
        // Snow is turned straight over; the rains stop 8 degrees short of that, so they slant.
        go->transform().SetLocalRotationZ(w == WeatherTypes::Snowy ? 180 : 172);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->sortingOrder = kSkyOrder + 6;
        ps->shapeAngle = w == WeatherTypes::Snowy ? 25 : 6;
        // Well above what the rates below need: 5 x 12 = 60 flakes, 10 x 1.8 = 18 hell drops, or
        // about 20 raindrops (14 x 1.4).
        ps->maxParticles = 200;
        if (w == WeatherTypes::Snowy) {
            ps->emissionRate = 5;
            ps->startSpeed = {0.8f, 1.6f};
            ps->startLifetime = {9, 12};
            ps->startSize = {0.06f, 0.14f};
            ps->startColor = ps->startColorMax = {1, 1, 1, 0.9f};
        } else if (w == WeatherTypes::RainyHell) {
            ps->emissionRate = 10;
            ps->startSpeed = {9, 13};
            ps->startLifetime = {1.4f, 1.8f};
            ps->startSize = {0.04f, 0.07f};
            ps->startColor = {1, 0.4f, 0.1f, 0.8f};
            ps->startColorMax = {1, 0.75f, 0.2f, 0.9f};
        } else {
            ps->emissionRate = 14;
            ps->startSpeed = {12, 16};
            ps->startLifetime = {1.2f, 1.4f};
            ps->startSize = {0.035f, 0.05f};
            ps->startColor = ps->startColorMax = {0.85f, 0.92f, 1, 0.6f};
        }
    }
}

}  // namespace

EnvC* BuildLevelEnvironment(const EnvDef& env, const CameraDef& camera, bool hasBadGuy) {
    WeatherTypes weather = env.weatherType;
    HellFireState hazard = HellFireState::Spikes;
    // Demon weather replaces both the weather and the hazard. The custom hazard is applied after
    // it and so wins, but it leaves the weather alone.
    if (env.autoDemonWeather && hasBadGuy) {
        weather = WeatherTypes::RainyHell;
        hazard = HellFireState::HellFire_Spkies;
    }
    if (env.useCustomSpikesHellFire) hazard = env.customHellFireState;
    const WeatherLook look = LookOf(weather);

    GameObject* root = GameObject::Create("Environment");
    root->transform().SetPosition({camera.position.x, camera.position.y, 0});
    auto* backdrop = root->AddComponent<LevelBackdrop>();
    backdrop->bottomDanger = env.bottomDanger;
    Transform& t = root->transform();
    const float h = camera.orthographicSize;
    // For an orthographic size of 8 this gives 8 x 9 / 16 + 0.6 = 5.1.
    const float w = h * 9.0f / 16.0f + 0.6f;  // half the width of a 9:16 view, and a margin

    // The sky in bands, lighter towards the horizon.
    const int bands = 16;
    for (int i = 0; i < bands; ++i) {
        // Dividing by bands - 1 lets k reach exactly 1 on the last band, so the lowest one has the
        // pure bottom colour.
        float k = static_cast<float>(i) / (bands - 1);
        // Centre of the band, counted from the top: with h = 8 the first lies at 7.5 and the last
        // at -7.5. The extra 0.05 of height makes neighbours overlap, so no seam shows.
        float y = h - (2 * h) * (static_cast<float>(i) + 0.5f) / bands;
        Draw(t, "Sky", Sprite::Box({w * 2 + 2, 2 * h / bands + 0.05f}), Color::Lerp(look.top, look.bottom, k),
             kSkyOrder, {0, y});
    }
    if (weather == WeatherTypes::Sunny) {
        Draw(t, "SunGlow", Sprite::Circle(3.2f), {1, 0.96f, 0.7f, 0.35f}, kSkyOrder + 1,
             {w - 2.2f, h - 2.2f});
        Draw(t, "Sun", Sprite::Circle(1.8f), {1, 0.92f, 0.5f}, kSkyOrder + 2, {w - 2.2f, h - 2.2f});
    } else if (weather == WeatherTypes::RainyHell) {
        Draw(t, "Moon", Sprite::Circle(1.6f), {0.95f, 0.45f, 0.2f, 0.85f}, kSkyOrder + 2,
             {-w + 2.2f, h - 2.4f});
    }
    // The setting is a world height, so the camera's y is taken off to make it an offset from the
    // root: 5 with the camera at 3 becomes 2. It is raised to -h where it would fall below the
    // view.
    if (env.genClouds)
        Clouds(t, look, -w, w, std::max(-h, env.couldsGenBottomY - camera.position.y), h,
               weather == WeatherTypes::Sunny ? 5 : 9);
    // Hills on the horizon, in front of the sky and behind the level.
    for (int i = 0; i < 4; ++i) {
        float x = -w + (2 * w) * static_cast<float>(i) / 3.0f;
        // The remainder varies the hill sizes without randomness: 4, 6, 5 and 4 from left to
        // right.
        float d = 4.0f + static_cast<float>((i * 5) % 3);
        Draw(t, "Hill", Sprite::Circle(d), Color::Lerp(look.hills, look.bottom, 0.35f), kSkyOrder + 4,
             {x, -h + 0.6f});
    }
    Falling(t, weather, -w, w, h);

    // The bottom hazard lies along the bottom edge of the view.
    const Vec2 bottom{camera.position.x, camera.position.y - h};
    // One spike per 0.3 units, rounded up so the row spans the full width: at h = 10, w is 6.225
    // and 12.45 / 0.3 = 41.5 gives 42.
    Sharp* spikes = CharacterTemplates::CreateSpikes({bottom.x, bottom.y + 0.07f},
                                                     static_cast<int>(std::ceil(2 * w / 0.3f)), false);
    spikes->gameObject().name = "GroundSpikes";
    spikes->transform().SetParent(&t, true);
    KillOnTriggerEnter2D* fire = CharacterTemplates::CreateFire({bottom.x, bottom.y + 0.1f}, 2 * w);
    fire->gameObject().name = "HellFire";
    fire->transform().SetParent(&t, true);
    backdrop->groundSpikes = &spikes->gameObject();
    backdrop->hellFire = &fire->gameObject();
    // Must follow the setting of bottomDanger and of both references, because it reads them to
    // decide what stays active.
    backdrop->ShowHellFire(hazard);
    return backdrop;
}

}  // namespace knot::level
