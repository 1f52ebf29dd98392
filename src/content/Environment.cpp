/*
 * Builds a level's backdrop from shapes and particle emitters set up in code. Four weather looks,
 * the ground hazards, optional smoke and a green panel hang under one root, whose component is
 * given handles to the parts it works with. The backdrop width is measured once per environment
 * and passed down to the builders, which answer a wider screen with more hills, peaks and
 * particles rather than stretched ones. Offsets are relative to the root, except for the hazards,
 * which are placed in world space and then adopted. Cloud prefabs are made separately and are not
 * added to the environment here.
 */
#include "content/Environment.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "characters/CharacterTemplates.h"
#include "characters/KillOnTriggerEnter2D.h"
#include "characters/Sharp.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/GradientRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace knot {
namespace {

using namespace BackdropLooks;

constexpr float kSkyZ = 120;

// Wide enough for any phone or tablet shape of a size-8 view; a wider
// screen (a desktop window) gets a wider backdrop, see ViewWidth.
constexpr float kWidth = 16;
constexpr float kHeight = 18;
// The lower edge of a size-8 view, measured from the environment's centre. The sky box is 18 high
// and centred, so it reaches 1 unit further, to -9.
constexpr float kBottom = -8;

GameObject* Child(Transform& parent, const std::string& name, Vec3 local = {}) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform().SetLocalPosition(local);
    return go;
}

GradientRenderer* Gradient(Transform& parent, const std::string& name, Vec2 size, Color top, Color bottom,
                           float midpoint, int order, Vec3 local) {
    auto* g = Child(parent, name, local)->AddComponent<GradientRenderer>();
    g->sprite = Sprite::Box(size);
    g->color = top;
    g->bottomColor = bottom;
    g->midpoint = midpoint;
    g->sortingOrder = order;
    return g;
}

// A rolling skyline along the bottom: `bumps` hills of varying height.
void Hills(Transform& group, const std::string& name, Color color, float baseY, float height, int bumps,
           float phase, int order, float width) {
    std::vector<Vec2> pts;
    // The bumps keep their size on a wider backdrop: more of them, not wider ones.
    const float span = width / kWidth;
    // The samples grow with the width so that their spacing stays the same: 48 across 16 units and
    // 96 across 32 units are both a third of a unit apart.
    const int samples = static_cast<int>(std::ceil(48 * span));
    for (int i = 0; i <= samples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(samples);
        const float x = -width * 0.5f + width * t;
        // The angle is anchored at the middle, so a wider backdrop adds hills at the sides and
        // leaves those at the centre unchanged. At width 16 with 3 bumps it runs from phase to
        // phase + 3 pi; at width 32 it covers twice that, and x = 0 still gets phase + 1.5 pi.
        const float a = (t - 0.5f) * span * static_cast<float>(bumps) * std::numbers::pi_v<float> +
                        0.5f * static_cast<float>(bumps) * std::numbers::pi_v<float> + phase;
        // The two sine weights add up to 0.45, so the factor stays between 0.1 and 1 and the crest
        // between baseY + 0.1 * height and baseY + height. For the far hills (-6.4, 2.2) that is
        // -6.18 to -4.2.
        const float y = baseY + height * (0.55f + 0.3f * std::sin(a) + 0.15f * std::sin(a * 2.3f + 1.1f));
        pts.push_back({x, y});
    }
    // The crest was traced from left to right, so the outline closes at the lower right and then
    // the lower left corner; the other order would make it cross itself. Both corners lie half a
    // unit below the view's edge, which hides the flat base.
    pts.push_back({width * 0.5f, kBottom - 0.5f});
    pts.push_back({-width * 0.5f, kBottom - 0.5f});
    Picture(group, name, Sprite::Polygon(pts), color, order, {0, 0, 60});
}

// Jagged rocks for the hell look, the same row of peaks again on a wider backdrop.
void Crags(Transform& group, Color color, float baseY, int order, float width) {
    std::vector<Vec2> pts;
    const float peaks[] = {1.6f, 0.7f, 2.4f, 1.1f, 0.5f, 1.9f, 0.8f, 2.8f, 1.2f, 0.6f, 2.0f, 0.9f, 1.5f};
    const int n = static_cast<int>(std::size(peaks));
    // The 13 peaks span 12 gaps, so one row fills the standard width exactly: 16 / 12 is about
    // 1.33 units per peak.
    const float step = kWidth / static_cast<float>(n - 1);
    // Whole steps on each side of the middle, over the edges of the backdrop.
    const int half = static_cast<int>(std::ceil(width * 0.5f / step));
    for (int i = -half; i <= half; ++i) {
        const float x = static_cast<float>(i) * step;
        // Centres the row on x = 0 and wraps it at both ends. Step -6 gives peak 0, step 0 peak 6
        // and step 7 peak 0 again. The extra + n is needed because the remainder of a negative
        // number is negative in C++: step -7 gives -1, which becomes 12.
        const int k = ((i + (n - 1) / 2) % n + n) % n;
        pts.push_back({x, baseY + peaks[k]});
        // A notch follows each peak but the last, where it would lie beyond the lower right corner
        // and fold the outline back.
        if (i < half) pts.push_back({x + step * 0.5f, baseY + 0.15f});
    }
    pts.push_back({static_cast<float>(half) * step, kBottom - 0.5f});
    pts.push_back({-static_cast<float>(half) * step, kBottom - 0.5f});
    Picture(group, "Crags", Sprite::Polygon(pts), color, order, {0, 0, 60});
}

ParticleSystem* Particles(Transform& parent, const std::string& name, Vec3 local, int order) {
    auto* ps = Child(parent, name, local)->AddComponent<ParticleSystem>();
    ps->sortingOrder = order;
    return ps;
}

void Snow(Transform& group, float width) {
    auto* ps = Particles(group, "Snow", {0, 9, 40}, kWeatherOrder);
    ps->shapeRotation = 180;
    ps->shapeAngle = 22;
    ps->shapeWidth = width + 2;
    ps->startSpeed = {0.7f, 1.6f};
    ps->startLifetime = {11, 14};
    ps->startSize = {0.07f, 0.18f};
    ps->startColor = {1, 1, 1, 0.95f};
    ps->startColorMax = {0.9f, 0.94f, 1, 0.6f};
    ps->emissionRate = 28 * width / kWidth;
    // The cap grows with the rate so that a wide backdrop is not thinned out. At width 16, 28
    // flakes a second living at most 14 seconds make about 392 at once, well under 600.
    ps->maxParticles = static_cast<int>(600 * width / kWidth);
    ps->duration = 14;
    ps->prewarm = true;
}

void Sun(Transform& group) {
    const Vec3 at{2.7f, 5.7f, 100};
    // The halos are translucent and the orders rise inwards, so the layers add up to a glow that
    // brightens towards the disc on top.
    Picture(group, "SunHaloOuter", Sprite::Circle(4.2f), {1, 0.97f, 0.8f, 0.12f}, kSunOrder, at);
    Picture(group, "SunHalo", Sprite::Circle(2.7f), {1, 0.95f, 0.7f, 0.22f}, kSunOrder + 1, at);
    Picture(group, "Sun", Sprite::Circle(1.6f), {1, 0.93f, 0.56f}, kSunOrder + 2, at);
}

void Embers(Transform& group, float width) {
    // One order above the rain, which the hell look also has. The shape keeps its default
    // rotation, unlike snow and rain, which turn it to about 180 to fall.
    auto* ps = Particles(group, "Embers", {0, kBottom + 0.2f, 40}, kWeatherOrder + 1);
    ps->shapeAngle = 25;
    ps->shapeWidth = width;
    ps->startSpeed = {0.5f, 1.8f};
    ps->startLifetime = {3, 6};
    ps->startSize = {0.05f, 0.12f};
    ps->startColor = {1, 0.75f, 0.25f, 0.95f};
    ps->startColorMax = {1, 0.3f, 0.05f, 0.8f};
    ps->endAlphaFactor = 0;
    ps->endSizeFactor = 0.4f;
    ps->emissionRate = 16 * width / kWidth;
    ps->duration = 6;
    ps->prewarm = true;
}

GameObject* Smoke(Transform& env, const std::string& name, float x, Color color) {
    auto* ps = Particles(env, name, {x, kBottom + 0.4f, 30}, kSmokeOrder);
    ps->shapeAngle = 14;
    ps->shapeWidth = 2.5f;
    ps->startSpeed = {0.25f, 0.6f};
    ps->startLifetime = {5, 8};
    ps->startSize = {0.6f, 1.1f};
    ps->startColor = color;
    // Second end of the colour range: 15% darker and 30% more transparent than the given colour,
    // so the wisps differ from one another.
    ps->startColorMax = {color.r * 0.85f, color.g * 0.85f, color.b * 0.85f, color.a * 0.7f};
    ps->endSizeFactor = 2.6f;
    ps->endAlphaFactor = 0;
    ps->emissionRate = 7;
    ps->duration = 8;
    ps->prewarm = true;
    return &ps->gameObject();
}

// A cloud's outline: the union of puffs traced around its middle.
Sprite Puffs(std::initializer_list<std::pair<Vec2, float>> puffs) {
    // One ray every 5 degrees from the origin, keeping the farthest point where it leaves a puff.
    // The outline therefore has one distance per direction, and gaps between puffs along a ray are
    // filled. A puff has to cover the origin, as the last one of each cloud does; otherwise a ray
    // that meets nothing would pull the outline in to the middle.
    constexpr int kSamples = 72;
    std::vector<Vec2> pts;
    pts.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSamples;
        const Vec2 u{std::cos(a), std::sin(a)};
        float reach = 0;
        for (const auto& [c, r] : puffs) {
            // The distance along the ray to the point nearest the puff's centre; off2 is the
            // squared distance of the centre from the ray's line. For the first cloud at angle 0,
            // the puff at (1.3, -0.12) with radius 0.5 gives 1.3 + sqrt(0.25 - 0.0144), about
            // 1.79, the farthest of its five.
            const float along = u.x * c.x + u.y * c.y;
            const float off2 = c.x * c.x + c.y * c.y - along * along;
            if (off2 <= r * r) reach = std::max(reach, along + std::sqrt(r * r - off2));
        }
        pts.push_back(u * reach);
    }
    return Sprite::Polygon(std::move(pts));
}

}  // namespace

namespace BackdropLooks {

SpriteRenderer* Picture(Transform& parent, const std::string& name, Sprite sprite, Color color, int order,
                        Vec3 local, float rotation) {
    return SpriteRenderer::CreateChild(parent, name, std::move(sprite), color, order, local, rotation);
}

float ViewWidth() {
    const float aspect =
        Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 0;
    // The view is 16 units high, so 16 * aspect is its width, plus 1 unit to spare on each side. A
    // 1920 x 1080 window gets about 30.4; a portrait 1080 x 1920 screen needs only 11 and keeps
    // 16. A height of zero also falls back to 16.
    return std::max(kWidth, 2 * 8 * aspect + 2);
}

GradientRenderer* Sky(Transform& parent, Color top, Color bottom, float midpoint, float width) {
    return Gradient(parent, "Sky", {width, kHeight}, top, bottom, midpoint, kSkyOrder, {0, 0, kSkyZ});
}

ParticleSystem* Rain(Transform& parent, Color color, float rate, float width) {
    auto* ps = Particles(parent, "Rain", {0, 9.5f, 40}, kWeatherOrder);
    ps->shapeRotation = 188;  // down, leaning with the wind
    ps->shapeAngle = 2;
    ps->shapeWidth = width + 4;
    ps->startSpeed = {17, 22};
    // Even the slowest, shortest-lived drop covers 17 * 1.1 = 18.7 units, enough to fall from 9.5
    // to below the view's edge at -8 before it vanishes.
    ps->startLifetime = {1.1f, 1.3f};
    ps->startSize = {0.035f, 0.06f};
    ps->startColor = color;
    ps->startColorMax = {color.r, color.g, color.b, color.a * 0.5f};
    ps->velocityStretch = 0.035f;
    ps->emissionRate = rate * width / kWidth;
    ps->maxParticles = static_cast<int>(900 * width / kWidth);
    ps->duration = 1.5f;
    ps->prewarm = true;
    return ps;
}

}  // namespace BackdropLooks

std::vector<Prefab<SpriteRenderer>> CloudPrefabs() {
    static const Sprite kShapes[] = {
        Puffs({{{-1.15f, -0.1f}, 0.62f},
               {{-0.35f, 0.25f}, 0.9f},
               {{0.55f, 0.15f}, 0.78f},
               {{1.3f, -0.12f}, 0.5f},
               {{0, -0.3f}, 0.62f}}),
        Puffs({{{-0.7f, -0.05f}, 0.6f}, {{0.1f, 0.2f}, 0.75f}, {{0.8f, -0.05f}, 0.55f}, {{0, -0.25f}, 0.5f}}),
        Puffs({{{-1.6f, -0.15f}, 0.45f},
               {{-0.9f, 0.1f}, 0.65f},
               {{-0.1f, 0.3f}, 0.8f},
               {{0.75f, 0.05f}, 0.7f},
               {{1.5f, -0.15f}, 0.5f},
               {{0, -0.3f}, 0.55f}}),
    };
    std::vector<Prefab<SpriteRenderer>> out;
    int index = 0;
    for (const Sprite& shape : kShapes) {
        ++index;
        // Captured by value: index changes with each pass and is gone once the function returns,
        // so a reference would not survive in the prefab.
        out.emplace_back([shape, index] {
            auto* r = GameObject::Create("Cloud" + std::to_string(index))->AddComponent<SpriteRenderer>();
            r->sprite = shape;
            r->sortingOrder = kCloudOrder;
            return r;
        });
    }
    return out;
}

EnvC* CreateEnvironment(const EnvSettings& settings, Transform* parent) {
    Engine::ConstructionScope scope;
    GameObject* root = GameObject::Create("Environment", parent);
    root->transform().SetPosition({settings.center.x, settings.center.y, 0});
    Transform& t = root->transform();
    auto* env = root->AddComponent<EnvC>();
    env->weatherType = settings.weather;
    env->autoDemonWeather = settings.autoDemonWeather;
    env->genClouds = settings.genClouds;
    env->couldsGenBottomY = settings.couldsGenBottomY;
    env->bottomDanger = settings.bottomDanger;
    env->useCustomSpikesHellFire = settings.useCustomSpikesHellFire;
    env->customHellFireState = settings.customHellFireState;

    // The screen's shape is read here once, so an environment already built keeps its width when
    // the window changes.
    const float w = ViewWidth();
    GameObject* sunny = Child(t, "Sunny");
    env->sunny = sunny;
    env->sunnySky = Sky(sunny->transform(), {0.33f, 0.64f, 0.93f}, {0.8f, 0.92f, 0.98f}, 0.4f, w);
    Sun(sunny->transform());
    // The sunny, rainy and snowy looks pass the same hill numbers, so the skyline keeps its shape
    // between them and only the colours differ.
    Hills(sunny->transform(), "FarHills", {0.62f, 0.82f, 0.7f}, -6.4f, 2.2f, 3, 0.6f, kHillOrder, w);
    Hills(sunny->transform(), "NearHills", {0.47f, 0.72f, 0.5f}, -7.3f, 1.6f, 4, 2.2f, kHillOrder + 1, w);
    env->sunnyColor = {1, 1, 1, 0.92f};

    GameObject* rainy = Child(t, "Rainy");
    env->rainy = rainy;
    env->rainySky = Sky(rainy->transform(), {0.3f, 0.36f, 0.45f}, {0.62f, 0.67f, 0.72f}, 0.45f, w);
    Hills(rainy->transform(), "FarHills", {0.44f, 0.51f, 0.55f}, -6.4f, 2.2f, 3, 0.6f, kHillOrder, w);
    Hills(rainy->transform(), "NearHills", {0.34f, 0.42f, 0.43f}, -7.3f, 1.6f, 4, 2.2f, kHillOrder + 1, w);
    Rain(rainy->transform(), {0.82f, 0.87f, 0.95f, 0.55f}, 170, w);
    env->rainyColor = {0.58f, 0.62f, 0.68f, 0.95f};

    GameObject* snowy = Child(t, "Snowy");
    env->snowy = snowy;
    env->snowySky = Sky(snowy->transform(), {0.52f, 0.63f, 0.78f}, {0.88f, 0.92f, 0.96f}, 0.45f, w);
    Hills(snowy->transform(), "FarHills", {0.84f, 0.88f, 0.95f}, -6.4f, 2.2f, 3, 0.6f, kHillOrder, w);
    Hills(snowy->transform(), "NearHills", {0.96f, 0.97f, 1.0f}, -7.3f, 1.6f, 4, 2.2f, kHillOrder + 1, w);
    Snow(snowy->transform(), w);
    env->snowyColor = {0.92f, 0.94f, 0.98f, 0.9f};

    GameObject* hell = Child(t, "RainyHell");
    env->rainyHell = hell;
    env->rainyHellSky = Sky(hell->transform(), {0.1f, 0.02f, 0.04f}, {0.5f, 0.07f, 0.03f}, 0.3f, w);
    // Seven units high and centred 3.5 above the bottom, the glow runs from -8 to -1; its top
    // colour has zero alpha, so it melts into the sky without an edge.
    Gradient(hell->transform(), "FireGlow", {w, 7}, {1, 0.3f, 0.05f, 0}, {1, 0.42f, 0.08f, 0.6f}, 0.45f,
             kSunOrder, {0, kBottom + 3.5f, 100});
    Crags(hell->transform(), {0.2f, 0.03f, 0.04f}, -6.8f, kHillOrder, w);
    Rain(hell->transform(), {0.95f, 0.5f, 0.4f, 0.4f}, 120, w);
    Embers(hell->transform(), w);
    env->rainyHellColor = {0.3f, 0.07f, 0.08f, 0.92f};

    // The hazards are built standing, then moved under the environment so
    // they scale and hide with it.
    constexpr float kSpikeWidth = 0.3f;
    // The centre is added by hand because the spikes do not hang under the root yet. The count is
    // cut to a whole number: at width 16, 16 / 0.3 gives 53 spikes.
    Sharp* spikes = CharacterTemplates::CreateSpikes({settings.center.x, settings.center.y + kBottom + 0.3f},
                                                     static_cast<int>(w / kSpikeWidth), true);
    spikes->gameObject().name = "GroundSpikes";
    spikes->transform().SetParent(&t, true);
    env->groundSpikes = &spikes->gameObject();
    KillOnTriggerEnter2D* fire =
        CharacterTemplates::CreateFire({settings.center.x, settings.center.y + kBottom}, w);
    fire->gameObject().name = "HellFire";
    fire->transform().SetParent(&t, true);
    env->hellFire = &fire->gameObject();

    // Smoke hangs on the root rather than on one look, so it is not tied to a weather. Without the
    // setting the list stays empty.
    if (settings.smokes) {
        // Faint and many: overlapping wisps read as haze rather than bubbles.
        env->smokes.push_back(Smoke(t, "SmokeLeft", -3.2f, {0.92f, 0.9f, 0.9f, 0.07f}));
        env->smokes.push_back(Smoke(t, "SmokeRight", 3.4f, {0.92f, 0.9f, 0.9f, 0.06f}));
    }

    // A pure chroma green, under the level and over the rest of the backdrop.
    env->greenScreen =
        &Picture(t, "GreenScreen", Sprite::Box({w, kHeight}), {0, 1, 0}, kGreenScreenOrder, {0, 0, kSkyZ - 1})
             ->gameObject();
    return env;
}

}  // namespace knot
