/*
 * Launches a small level with a built environment and checks what it shows: which weather group,
 * which bottom hazard, the clouds, the HUD tint, the green screen and the span across the view. A
 * test fills `env`, and where needed `build` and `setups`, before the launch, because the level's
 * content is built from them while the launch runs. The launch then leaves `made` and `hud`
 * pointing at the new level's objects, which the checks read. A later launch in the same test
 * replaces the engine, so these references have to be read again after it. The last group of tests
 * draws whole frames and judges the weathers by the colours of sampled points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "characters/CharacterC.h"
#include "characters/CharacterTemplates.h"
#include "characters/Ragdoll.h"
#include "content/Environment.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/EnvC.h"
#include "flow/FlowFixture.h"
#include "rope/Connectable.h"
#include "rope/RopeManager.h"
#include "rope/RopeTemplates.h"
#include "ui/UIGameHud.h"

namespace knot::test {
namespace {

// Remembers the tint the environment gives the HUD buttons.
class TintHud : public UIGameHud {
  public:
    Color tint;
    // Each launch through PlayLevel2 makes a new HUD, so this counts the tints of a single level
    // and starts again at 0.
    int tints = 0;
    void SetButtonColors(Color c) override {
        tint = c;
        ++tints;
    }
};

class EnvTest : public FlowTest {
  protected:
    // Level 2 gets an environment built from `env`; the flow loads it at launch.
    void PlayLevel2(bool badGuy = false) {
        // This adds the bad guy but does not take one away: `setups` keeps its entry between
        // launches, so a test that goes back to a level without one has to clear it first.
        if (badGuy) setups["2-Second"].characters = {true};
        // Runs while the level scene is being built, after its characters and manager, and reads
        // `env` and `build` at that moment. The HUD is made before the environment so that there
        // is one to tint, and `build` comes last so that it can change or add to what stands
        // there.
        levelContent["2-Second"] = [this](LevelManager& lm) {
            hud = GameObject::Create("Hud")->AddComponent<TintHud>();
            made = CreateEnvironment(env);
            if (build) build(lm);
        };
        // The launch opens the highest unlocked main level, so records up to 2 lead to "2-Second",
        // whose content was set above.
        StartPlaying(Unlocked(2));
        Frames(2);  // the environment's first frame has run
        // A failed assertion here returns from this helper but not from the test that called it.
        ASSERT_TRUE(EnvC::Instance);
    }
    // Looks at the object's own switch and not at its parents'. An empty reference, or one whose
    // object is gone, counts as not shown.
    static bool Shown(const Ref<GameObject>& o) { return o && o->activeSelf(); }
    static int CloudsUnder(const GameObject* group) {
        int n = 0;
        for (const Transform* t : group->transform().children())
            if (t->gameObject().name.rfind("Cloud", 0) == 0) ++n;
        return n;
    }
    // Adds one for each visible weather group. A result of 1 means the groups exclude each other,
    // and 0 means the backdrop is hidden; which group is visible has to be checked apart.
    int ShownGroups() const {
        int n = 0;
        for (const Ref<GameObject>* g : {&made->sunny, &made->rainy, &made->snowy, &made->rainyHell})
            n += Shown(*g);
        return n;
    }

    EnvSettings env;
    // Optional, and kept from one launch to the next, so a test with several launches replaces it
    // when the next level should differ.
    std::function<void(LevelManager&)> build;
    Ref<EnvC> made;
    Ref<TintHud> hud;
};

// Which weather and which bottom hazard a level ends up with.
TEST_F(EnvTest, WeatherAndHazardFollowTheLevel) {
    struct Case {
        const char* name;
        bool badGuy, autoDemon, bottomDanger, custom;
        HellFireState customState;
        WeatherTypes weather;
        bool spikes, fire;
    };
    // The custom hazard counts just where `custom` is true: the plain "bad guy" row names Spikes
    // but expects spikes and fire together. Without bottom danger neither appears, even in the
    // last row, where the custom state asks for both.
    const Case cases[] = {
        {"plain level", false, true, true, false, HellFireState::Spikes, WeatherTypes::Snowy, true, false},
        {"bad guy", true, true, true, false, HellFireState::Spikes, WeatherTypes::RainyHell, true, true},
        {"bad guy, custom fire", true, true, true, true, HellFireState::HellFire, WeatherTypes::RainyHell,
         false, true},
        {"bad guy, custom spikes", true, true, true, true, HellFireState::Spikes, WeatherTypes::RainyHell,
         true, false},
        {"bad guy, no auto weather", true, false, true, false, HellFireState::Spikes, WeatherTypes::Snowy,
         true, false},
        {"custom fire, no bad guy", false, true, true, true, HellFireState::HellFire, WeatherTypes::Snowy,
         false, true},
        {"no bottom danger", true, true, false, false, HellFireState::Spikes, WeatherTypes::RainyHell, false,
         false},
        {"no bottom danger, custom", false, true, false, true, HellFireState::HellFire_Spkies,
         WeatherTypes::Snowy, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env = {};
        // Snowy differs from the demon weather, so a row shows clearly whether the level's own
        // choice was kept or replaced by RainyHell.
        env.weather = WeatherTypes::Snowy;
        env.autoDemonWeather = c.autoDemon;
        env.bottomDanger = c.bottomDanger;
        env.useCustomSpikesHellFire = c.custom;
        env.customHellFireState = c.customState;
        // Without this the bad guy of an earlier row would still be there in "custom fire, no bad
        // guy".
        setups.clear();
        PlayLevel2(c.badGuy);
        EXPECT_EQ(made->WeatherType(), c.weather);
        EXPECT_EQ(ShownGroups(), 1);
        EXPECT_TRUE(Shown(made->WeatherGroup(c.weather)));
        EXPECT_EQ(Shown(made->groundSpikes), c.spikes);
        EXPECT_EQ(Shown(made->hellFire), c.fire);
        EXPECT_FALSE(Shown(made->greenScreen)) << "outside the creative version";
    }

    // A demon still hidden (to come in later) makes a demon level all the same.
    env = {};
    setups.clear();
    // The characters already exist when `build` runs, so the demon can be found and switched off
    // before the environment has its first frame.
    build = [](LevelManager&) {
        if (GameObject* demon = GameObject::Find("Demon")) demon->SetActive(false);
    };
    PlayLevel2(true);
    // Find coming back empty shows that the demon is still hidden when the weather is checked, so
    // it was not its appearance that brought the hell weather.
    ASSERT_FALSE(GameObject::Find("Demon"));
    EXPECT_EQ(made->WeatherType(), WeatherTypes::RainyHell);
    EXPECT_TRUE(Shown(made->hellFire));
}

TEST_F(EnvTest, CloudsAndButtonTintPerWeather) {
    struct Case {
        WeatherTypes weather;
        int clouds;
        // Added to the sky's colour to get the button tint: sunny buttons are 0.1 darker than the
        // sky, rainy and snowy ones lighter by 0.14 and 0.2.
        float shade;
    };
    for (Case c : {Case{WeatherTypes::Sunny, 10, -0.1f}, Case{WeatherTypes::Rainy, 30, 0.14f},
                   Case{WeatherTypes::Snowy, 30, 0.2f}}) {
        SCOPED_TRACE(static_cast<int>(c.weather));
        env = {};
        env.weather = c.weather;
        PlayLevel2();
        GameObject* group = made->WeatherGroup(c.weather);
        EXPECT_EQ(CloudsUnder(group), c.clouds);
        // Scattered over the view from a unit below the lowest height to a unit above the top.
        const float halfWidth = 8 * Camera::main()->aspect();
        for (const Transform* t : group->transform().children()) {
            auto* cloud = t->gameObject().GetComponent<SpriteRenderer>();
            // The group also holds children that are not clouds, such as the sky, and these follow
            // other rules.
            if (t->gameObject().name.rfind("Cloud", 0) != 0 || !cloud) continue;
            const Vec3 p = t->position();
            EXPECT_FLOAT_EQ(p.z, 110.1f);
            // One unit of overhang is allowed on each side, and the extra 0.001 absorbs float
            // rounding. With an aspect of 540 / 960 the half width is 4.5, so a cloud may lie up
            // to 5.5 from the middle.
            EXPECT_LE(std::fabs(p.x), halfWidth + 1.001f);
            EXPECT_GE(p.y, env.couldsGenBottomY - 1.001f);
            EXPECT_LE(p.y, 9.001f);
            EXPECT_FLOAT_EQ(t->localScale().x, 0.7f);
            const float turn = t->localEulerAngles().z;
            EXPECT_TRUE(turn == 0 || std::fabs(turn) == 180) << turn;  // turned over, or not
            EXPECT_EQ(cloud->color, made->CloudColor(c.weather));
        }
        // Stops here if no tint arrived, since the colour checks below would then compare a value
        // that was never set. More than one tint would mean the environment repeats the work.
        ASSERT_EQ(hud->tints, 1);
        const Color sky = made->WeatherSky(c.weather)->color;
        EXPECT_NEAR(hud->tint.r, sky.r + c.shade, 1e-5);
        EXPECT_NEAR(hud->tint.b, sky.b + c.shade, 1e-5);
        // The shade goes to the colour channels alone; the buttons stay opaque whatever the
        // weather.
        EXPECT_FLOAT_EQ(hud->tint.a, 1);
    }
    env = {};
    env.genClouds = false;
    PlayLevel2();
    EXPECT_EQ(CloudsUnder(made->sunny.get()), 0);
}

TEST_F(EnvTest, GreenScreenHidesTheBackdropAndGivesBackTheLevelsWeather) {
    env.weather = WeatherTypes::Rainy;
    PlayLevel2();
    // With an empty list the loops over the smokes below would pass without checking anything.
    ASSERT_FALSE(made->smokes.empty());
    made->ShowGreenScreen(true);
    EXPECT_EQ(ShownGroups(), 0);
    EXPECT_TRUE(Shown(made->greenScreen));
    for (const Ref<GameObject>& s : made->smokes)
        EXPECT_FALSE(Shown(s));
    // The weather is not passed again, so the environment has to remember Rainy itself while the
    // green screen is up. No frame runs in between: the switch takes effect within the call.
    made->ShowGreenScreen(false);
    EXPECT_EQ(ShownGroups(), 1);
    EXPECT_TRUE(Shown(made->rainy));
    EXPECT_FALSE(Shown(made->greenScreen));
    for (const Ref<GameObject>& s : made->smokes)
        EXPECT_TRUE(Shown(s));
}

// In the creative version the toggles of the game manager rule every frame.
TEST_F(EnvTest, CreativeTogglesOverrideTheLevel) {
    env.weather = WeatherTypes::Sunny;
    PlayLevel2();
    // Set after the launch, because the launch builds a new engine and main scene, and with them
    // the game manager.
    gm().CreativeVersion = true;
    gm().ToggleGreenScreen();
    // The toggle changes the manager's state; the environment picks it up in its next frame, so a
    // frame has to run before each check.
    Frames(1);
    EXPECT_TRUE(Shown(made->greenScreen));
    EXPECT_EQ(ShownGroups(), 0);
    gm().ToggleHellFire();  // spikes -> fire
    Frames(1);
    EXPECT_TRUE(Shown(made->hellFire));
    EXPECT_FALSE(Shown(made->groundSpikes));
    made->ShowHellFire(HellFireState::Spikes);  // the level's own choice loses to the toggle
    Frames(1);
    EXPECT_TRUE(Shown(made->hellFire));
    gm().ToggleGreenScreen();
    Frames(1);
    EXPECT_TRUE(Shown(made->sunny));
}

TEST_F(EnvTest, ScalesWithTheLevelCamera) {
    levelContent["2-Second"] = [this](LevelManager& lm) {
        // Set before the environment is created, so it meets the larger view from its first frame.
        // The standard half height is 8, and 10 / 8 gives the scale of 1.25 below, in x and y but
        // not in depth.
        lm.Camera_->orthographicSize = 10;
        made = CreateEnvironment(env);
    };
    // Launched directly, because PlayLevel2 would put its own content in place of the one above.
    StartPlaying(Unlocked(2));
    Frames(2);
    EXPECT_FLOAT_EQ(made->transform().localScale().x, 1.25f);
    EXPECT_FLOAT_EQ(made->transform().localScale().y, 1.25f);
    EXPECT_FLOAT_EQ(made->transform().localScale().z, 1);
}

// A wide window sees more of the world than a phone: the sky and the bottom
// hazards reach its edges, where a phone keeps the standard width.
TEST_F(EnvTest, TheBackdropAndHazardsSpanTheView) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1280, 720}}) {
        SCOPED_TRACE(w);
        levelContent["2-Second"] = [this, w, h](LevelManager&) {
            Screen::Set(w, h);  // the window's shape when the level is built
            made = CreateEnvironment(env);
        };
        StartPlaying(Unlocked(2));
        Frames(2);
        ASSERT_TRUE(made);
        const float size = level()->Camera_->orthographicSize;
        // Half the visible width in world units. With a size of 8, the phone shape gives 8 * 540 /
        // 960 = 4.5 and the wide window 8 * 1280 / 720, about 14.2.
        const float halfView = size * static_cast<float>(w) / static_cast<float>(h);
        const float halfSky = made->sunnySky->bounds().extents.x;
        EXPECT_GE(halfSky, std::max(size, halfView));
        // The sky keeps at least the half height as its half width, and may pass the view's edge
        // by 1.5 units at size 8. So the phone needs exactly 8, as 4.5 + 1.5 stays below it, while
        // the wide window may have 14.2 to 15.7.
        EXPECT_LE(halfSky, std::max(size, halfView + size / 8 * 1.5f)) << "no wider than the view needs";
        float halfSpikes = 0;
        // The farthest reach of a spike collider from x = 0: one centred at -3 with a half width
        // of 1 reaches 4. Passing true takes in inactive objects as well.
        for (Collider2D* c : made->groundSpikes->GetComponentsInChildren<Collider2D>(true))
            halfSpikes = std::max(halfSpikes, std::abs(c->bounds().center.x) + c->bounds().extents.x);
        EXPECT_GE(halfSpikes, halfView - 0.5f);
    }
    // The shape is set through a static call and not on the engine, so it is put back for the
    // tests that run afterwards.
    Screen::Reset();
}

// The bottom hazards are the game's own: spikes impale, hell fire burns, and
// the death of a character to be saved loses the level.
TEST_F(EnvTest, BottomHazardsKill) {
    struct Case {
        HellFireState hazard;
        DeathTypes death;
    };
    for (Case c : {Case{HellFireState::Spikes, DeathTypes::Implaing},
                   Case{HellFireState::HellFire, DeathTypes::Burning}}) {
        SCOPED_TRACE(static_cast<int>(c.hazard));
        env = {};
        env.useCustomSpikesHellFire = true;
        env.customHellFireState = c.hazard;
        Ref<CharacterC> boy;
        std::optional<DeathTypes> death;
        // Holds references to this round's `boy` and `death`, so it must be replaced before
        // another launch, as the next round does.
        build = [&](LevelManager&) {
            boy = CharacterTemplates::CreateCharacter({CharacterTemplates::Look::Boy, {0, -5.5f}});
            boy->Health_->OnDie.AddListener([&](DeathInfo di) { death = di.DeathType; });
        };
        // Keeps time at normal speed. With the automatic slow motion the fall would stretch far
        // beyond the frames allowed below.
        setups["2-Second"].autoTimeSlow = false;
        PlayLevel2();
        ASSERT_TRUE(boy);
        // At most 240 frames, which is four seconds at 60 frames a second. The loop also ends at
        // that limit, so the next line checks that the boy really died.
        FramesUntil([&] { return !boy->IsAlive(); }, 240);
        EXPECT_FALSE(boy->IsAlive());
        // An empty optional equals no death type, so this also fails if the death was never
        // announced.
        EXPECT_EQ(death, c.death);
        EXPECT_EQ(gm().GameState(), GameStates::Lose);
    }
}

// A level file with a weather or hazard number the game does not know.
TEST_F(EnvTest, UnknownWeatherAndHazardAreLoggedAndLeaveASaneLevel) {
    // Has to exist before the launch, since the messages come while the level is starting.
    LogCapture log;
    env.weather = static_cast<WeatherTypes>(9);
    env.useCustomSpikesHellFire = true;
    env.customHellFireState = static_cast<HellFireState>(5);
    PlayLevel2();
    EXPECT_TRUE(log.Contains("unknown weather 9"));
    EXPECT_TRUE(log.Contains("unknown bottom hazard 5"));
    EXPECT_TRUE(log.Contains("'Environment'"));
    EXPECT_EQ(made->WeatherType(), WeatherTypes::Sunny);
    EXPECT_EQ(ShownGroups(), 1);
    EXPECT_TRUE(Shown(made->groundSpikes)) << "the default hazard stays";
}

// Headless pictures of the four weathers, checked at a few points.
class EnvShot : public EnvTest {
  protected:
    // A small level: a boy hanging from a nail over the hazard, a plank, and
    // a demon on it when `demon`.
    void Scene(bool demon) {
        // `demon` is copied because the lambda runs later, during PlayLevel2, when this call has
        // returned. It runs before the environment's first frame, so the demon still decides the
        // weather.
        build = [demon](LevelManager& lm) {
            lm.Camera_->orthographicSize = 8;
            auto* rm = GameObject::Create("RopeManager")->AddComponent<RopeManager>();
            rm->RopePrefab = RopeTemplates::RopePrefab();
            lm.CurrentRopeManager = rm;
            Connectable* nail = RopeTemplates::CreateNail({-1.2f, 4.5f});
            CharacterC* boy =
                CharacterTemplates::CreateCharacter({CharacterTemplates::Look::Boy, {-1.2f, 0.9f}});
            rm->premadeRopes.push_back({nail, boy->rightHandCon, 0});
            RopeTemplates::CreateNail({1.6f, 3.2f});
            auto* plank = GameObject::Create("Plank");
            plank->transform().SetPosition({1.8f, -2.2f, 0});
            plank->AddComponent<BoxCollider2D>()->SetSize({2.6f, 0.3f});
            auto* look = plank->AddComponent<SpriteRenderer>();
            look->sprite = Sprite::RoundedBox({2.6f, 0.3f}, 0.08f).WithOutline(0.04f, {0.15f, 0.1f, 0.1f});
            look->color = {0.6f, 0.45f, 0.32f};
            // The plank's top is at -2.2 + 0.15 = -2.05, so the demon starts above it and comes to
            // stand on it.
            if (demon) CharacterTemplates::CreateCharacter({CharacterTemplates::Look::Demon, {1.8f, -0.9f}});
        };
    }
    Bitmap ShotOf(const std::string& name) {
        HideStandIns();
        Frames(139);  // into the drawing phase: the knobs show
        // Drawn once, at the end: rasterising every frame would only cost time.
        RenderSystem& render = engine->AddSystem(std::make_unique<RenderSystem>());
        Frames(1);
        Bitmap shot = render.Capture();
        std::filesystem::path out = std::filesystem::temp_directory_path() / ("knot_env_" + name + ".png");
        EXPECT_TRUE(shot.WritePng(out)) << out;
        return shot;
    }
    // Goes through the main camera, so it fits the picture as long as the camera has not moved or
    // changed size since the shot.
    Color32 At(const Bitmap& image, Vec2 world) const {
        return image.AtScreen(Camera::main()->WorldToScreenPoint(Vec3{world.x, world.y, 0}).xy());
    }
};

TEST_F(EnvShot, FourWeathers) {
    struct Case {
        const char* name;
        WeatherTypes weather;
        bool demon;
    };
    // The hell round asks for Sunny and leaves it to the demon to turn the weather, which is why
    // the switch below goes by the environment's weather and not by the one requested.
    for (Case c : {Case{"sunny", WeatherTypes::Sunny, false}, Case{"rainy", WeatherTypes::Rainy, false},
                   Case{"snowy", WeatherTypes::Snowy, false}, Case{"hell", WeatherTypes::Sunny, true}}) {
        SCOPED_TRACE(c.name);
        env = {};
        env.weather = c.weather;
        Scene(c.demon);
        PlayLevel2();
        Bitmap shot = ShotOf(c.name);
        // Clouds drift anywhere: judge the sky by the average of the top
        // quarter of the view.
        int r = 0, g = 0, b = 0, n = 0;
        // Ten rows from 4.2 to 7.8 and 22 columns from -4.3 to 4.1 make 220 points, all inside a
        // phone view 4.5 wide to each side and 8 high.
        for (float y = 4.2f; y < 8; y += 0.4f)
            for (float x = -4.3f; x < 4.4f; x += 0.4f, ++n) {
                const Color32 p = At(shot, {x, y});
                r += p.r;
                g += p.g;
                b += p.b;
            }
        r /= n;
        g /= n;
        b /= n;
        switch (made->WeatherType()) {
            case WeatherTypes::Sunny:
                EXPECT_GT(b, r + 50) << "a blue sky";
                break;
            case WeatherTypes::Rainy:
                EXPECT_LT(b - r, 40) << "a grey sky";
                EXPECT_LT(r, 170);
                break;
            case WeatherTypes::Snowy:
                EXPECT_GT(b, 170) << "a pale sky";
                EXPECT_GT(b, r + 10);
                break;
            case WeatherTypes::RainyHell: {
                EXPECT_LT(g, 40) << "a dark red sky";
                EXPECT_GT(r, b);
                const Color32 low = At(shot, {2.0f, -6.0f});
                EXPECT_GT(low.r, low.b + 60) << "the fire's glow";
                break;
            }
        }
        // Just above the lower edge of the view at -8. Spikes are expected in all four rounds, in
        // the hell one together with the fire.
        const Color32 spike = At(shot, {0, -7.45f});
        EXPECT_GT(spike.r, 120) << "the spikes along the bottom";
    }
}

}  // namespace
}  // namespace knot::test
