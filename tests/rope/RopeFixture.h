/*
 * Provides two fixtures for rope tests: one joins knobs in a bare physics world, the other boots
 * the main scene with a generated level and drives it through a scripted pointer. A level test
 * sets buildLevel, canCut and autoTimeSlow first, because they are read while Boot loads the
 * level. It then chooses a phase and sends gestures, each of which runs one frame before the test
 * looks at the result. Object pointers such as rm belong to the current engine and go stale at the
 * next Boot or at TearDown.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "content/MainScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopeManager.h"
#include "rope/RopePiece.h"
#include "rope/RopeTemplates.h"
#include "support/EngineFixture.h"
#include "support/PhysicsFixture.h"

namespace knot::test {

// Knobs and ropes in a bare physics world: no main scene, no level.
class RopeWorldTest : public PhysicsTest {
  protected:
    static Rigidbody2D* Body(const std::string& name, Vec2 at, RigidbodyType2D type, float radius = 0.3f) {
        return Rb(Ball(name, at, radius, type));
    }
    // A rope made from the default template between two knobs, as the manager makes it.
    static Rope* MakeRope(Connectable* a, Connectable* b, int extra = 0, float speedAdjust = 0,
                          std::function<void(Rope&)> configure = {}) {
        Rope* rope = RopeTemplates::RopePrefab(std::move(configure)).Instantiate();
        // On failure the caller gets null and neither knob has been connected; the knobs learn of
        // the rope once it has been made.
        if (!rope->CreateNewRope(a, b, -1, -1, -1, extra, -1, speedAdjust)) return nullptr;
        a->Connect(rope, {false});
        b->Connect(rope, {false});
        return rope;
    }
    static std::vector<Rope*> Ropes() { return FindObjectsOfType<Rope>(false); }
};

// The real main scene and one level scene "1-Ropes" built by `buildLevel`,
// played in normal time (unless `autoTimeSlow`) and put into its drawing
// phase by the test. Pointer positions are given in world units.
class RopeLevelTest : public ::testing::Test {
  protected:
    void TearDown() override { engine.reset(); }

    void Boot() {
        // Destroy the old engine first: the assignment below would otherwise construct the new one
        // while the old is still alive. Some tests boot more than once.
        engine.reset();
        engine = std::make_unique<Engine>(EngineOptions{.dataDir = data.path(), .logToFile = false});
        std::vector<BuildScene> build{{"content/scenes/MainScene.json", BuildMainScene},
                                      {"content/levels/1-Ropes.json", [this](Scene&) { BuildLevel(); }}};
        engine->sceneManager().SetBuildList(std::move(build));
        engine->sceneManager().LoadScene("MainScene");
        Input::SetSource(&input);
        // Waits at most 200 frames, about 3.3 s of game time, and stops as soon as the level is
        // waiting for a tap.
        for (int i = 0; i < 200 && !(LevelManager::Instance && LevelManager::Instance->waitingForTap); ++i)
            Frames(1);
        ASSERT_TRUE(LevelManager::Instance) << "the level never loaded";
        level().OnLevelStartStuff();
        Frames(1);
    }
    void StartDrawing() {
        level().StartPlaying();
        Frames(1);
    }

    // Called while the level scene loads. rm is set before the buildLevel hook runs, so a hook may
    // already use it, for instance to fill premadeRopes.
    void BuildLevel() {
        auto* camObject = GameObject::Create("LevelCamera");
        camObject->transform().SetPosition({0, 0, -10});
        auto* cam = camObject->AddComponent<Camera>();
        auto* lm = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        lm->Camera_ = cam;
        lm->AutoTimeSlow = autoTimeSlow;
        lm->CanCut = canCut;
        rm = GameObject::Create("RopeManager")->AddComponent<RopeManager>();
        rm->RopePrefab = RopeTemplates::RopePrefab();
        // Sets bit 9 of the mask, the layer that Wall() gives its objects; the two must stay in
        // step for walls to block ropes.
        rm->ImpassableLayers = 1u << kWallLayer;
        lm->CurrentRopeManager = rm;
        if (buildLevel) buildLevel();
    }

    void Frames(int n = 1) { engine->RunFrames(n, 1.0 / 60.0); }
    LevelManager& level() { return *LevelManager::Instance; }

    // Goes through the main camera, so the pointer helpers need a booted level.
    static Vec2 ToScreen(Vec2 world) { return Camera::main()->WorldToScreenPoint(Vec3(world)).xy(); }
    // One frame each: press, moves, release.
    void Press(Vec2 world) {
        input.PointerMove(ToScreen(world));
        input.PointerDown(ToScreen(world));
        Frames(1);
    }
    void MoveTo(Vec2 world) {
        input.PointerMove(ToScreen(world));
        Frames(1);
    }
    void Release(Vec2 world) {
        input.PointerMove(ToScreen(world));
        input.PointerUp(ToScreen(world));
        Frames(1);
    }

    static GameObject* Wall(const std::string& name, Vec2 at, Vec2 size) {
        GameObject* go = GameObject::Create(name);
        go->layer = kWallLayer;
        go->transform().SetPosition(Vec3(at));
        go->AddComponent<BoxCollider2D>()->SetSize(size);
        return go;
    }
    static std::vector<Rope*> Ropes() { return FindObjectsOfType<Rope>(false); }

    static constexpr int kWallLayer = 9;
    TempDir data;
    ScriptedInput input;
    std::function<void()> buildLevel;
    bool canCut = false;
    bool autoTimeSlow = false;
    RopeManager* rm = nullptr;
    // Declared last so that it is destroyed first, while the data directory and the input source
    // registered in Boot still exist.
    std::unique_ptr<Engine> engine;
};

}  // namespace knot::test
