/*
 * Runs a whole level headlessly, one 1/60 s frame at a time, and inspects its live objects along
 * the way. Three bounded loops follow one another: wait for the level and its script, follow the
 * fall until the level leaves StartingScene, then let the autoplay run to a verdict. The pointers
 * found after the first loop serve the later two, so the level must stay loaded throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "characters/CharacterC.h"
#include "characters/Ragdoll.h"
#include "content/Autoplay.h"
#include "content/Game.h"
#include "content/Services.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/scripts/Level1C.h"
#include "skins/CharSkinC.h"
#include "support/EngineFixture.h"

namespace knot::test {
namespace {

// The game's own first level, played as `knot-today --level 1 --tap
// --autoplay tips` plays it.
TEST(FirstLevel, TwoPeopleFallInViewOfTheCameraIntoTheDrawingPhaseAndOneRopeCatchesBoth) {
    TempDir data;
    Engine engine(EngineOptions{.dataDir = data.path(), .headless = true, .seed = 1, .logToFile = false});
    ConnectDesktopServices(engine);
    RegisterGameScenes(engine, {.level = "1", .tap = true, .autoplay = AutoplayMode::Tips});
    engine.sceneManager().LoadScene("MainScene");
    auto frame = [&] { engine.RunFrame(1.0 / 60.0); };
    // A missing LevelManager counts as not yet playing, so this can be asked on frames when no
    // level is up.
    auto playing = [] {
        LevelManager* lm = LevelManager::Instance.get();
        return lm && lm->LevelState() != LevelStates::StartingScene;
    };

    Level1C* script = nullptr;
    // At most 120 frames, 2 s of game time; the search for the script waits until the right scene
    // is current and has its LevelManager.
    for (int i = 0; i < 120 && !script; ++i) {
        frame();
        if (GameManager::currentLevelSceneName == "1-TheFall" && LevelManager::Instance)
            script = FindObjectOfType<Level1C>();
    }
    ASSERT_TRUE(script) << "level 1 did not load";
    ASSERT_EQ(script->ragdolls.size(), 2u);
    Ragdoll* boy = script->ragdolls[0].get();
    Ragdoll* girl = script->ragdolls[1].get();
    ASSERT_TRUE(boy && girl);
    EXPECT_TRUE(boy->GetComponent<CharacterC>()->IsBoy) << "the boy leads";
    EXPECT_FALSE(girl->GetComponent<CharacterC>()->IsBoy);
    ASSERT_TRUE(script->boyScreamSound && script->girlScreamSound) << "each has a voice";
    EXPECT_NE(script->boyScreamSound->clip, script->girlScreamSound->clip);
    ASSERT_TRUE(script->boyskin && script->girlsskin);
    EXPECT_FALSE(script->boyskin->enabled()) << "both keep their own looks in the default skin";
    EXPECT_FALSE(script->girlsskin->enabled());
    ASSERT_FALSE(script->jewlery.empty());
    ASSERT_TRUE(script->virtualCam) << "the level's camera follows the fall";

    Camera* cam = LevelManager::Instance->Camera_.get();
    ASSERT_TRUE(cam);
    // At most 1500 frames, 25 s. A pelvis may be orthographicSize less one unit above or below the
    // camera: with a size of 5, up to 4 units. Each person counts separately, so one frame can add
    // 2.
    int frames = 0, outOfView = 0;
    for (; !playing() && frames < 1500; ++frames) {
        frame();
        const float camY = cam->transform().position().y;
        for (Ragdoll* r : {boy, girl})
            if (std::fabs(r->Pelvis->position().y - camY) > cam->orthographicSize - 1) ++outOfView;
    }
    ASSERT_TRUE(playing()) << "no drawing phase after the fall";
    EXPECT_EQ(outOfView, 0) << "both stay in the picture all the way down";
    for (const Ref<Rigidbody2D>& jewel : script->jewlery)
        EXPECT_FLOAT_EQ(jewel->drag(), 15) << "the jewellery slowed with them";

    GameManager& gm = *GameManager::Instance;
    // Stops at the first state other than Playing or after 1200 frames, 20 s, so the Win check
    // below also catches a level that never ended.
    for (int i = 0; i < 1200 && gm.GameState() == GameStates::Playing; ++i)
        frame();
    ASSERT_EQ(gm.GameState(), GameStates::Win);
    for (Ragdoll* r : {boy, girl}) {
        EXPECT_TRUE(r->GetComponent<CharacterC>()->Health_->IsAlive());
        EXPECT_GT(r->Pelvis->position().y, -4.5f) << "resting on the rope, far above the spikes";
    }
}

}  // namespace
}  // namespace knot::test
