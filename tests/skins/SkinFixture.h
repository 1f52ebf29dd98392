/*
 * Boots a real engine on a temporary save folder, loads the main scene and a small level assembled
 * in code, and hands tests the boy, girl and demon in it. Boot registers the scenes, BuildLevel
 * runs when the level scene loads and fills the character pointers, and Frames moves the game on.
 * The save folder outlives each engine, so a second Boot acts as a restart of the game on the same
 * saves. Each level build replaces the characters, so read their pointers again after a Boot or a
 * level restart.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "characters/CharacterC.h"
#include "characters/CharacterTemplates.h"
#include "characters/Ragdoll.h"
#include "content/MainScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopeTemplates.h"
#include "save/SaveLoad.h"
#include "skins/SkinManager.h"
#include "support/EngineFixture.h"

namespace knot::test {

// The real main scene with a level built in code: a boy tied over spikes, a
// girl on a ledge, a demon by the fire. The level stands well away from the
// main scene's own shapes so its camera sees only the level.
class SkinFlowTest : public ::testing::Test {
  protected:
    static constexpr Vec2 kAt{60, 0};

    void SetUp() override { Boot(); }
    void TearDown() override { engine.reset(); }

    void Boot(bool withRender = false) {
        // Destroys the old engine before the next is constructed. Assigning alone would build the
        // new one while the old one was still alive.
        engine.reset();
        engine = std::make_unique<Engine>(EngineOptions{.dataDir = data.path(), .logToFile = false});
        // The engine owns the render system; render only borrows it and is valid no longer than
        // this engine.
        if (withRender) render = &engine->AddSystem(std::make_unique<RenderSystem>());
        engine->sceneManager().SetBuildList(
            {{"content/scenes/MainScene.json", BuildMainScene},
             {"content/levels/1-Skins.json", [this](Scene&) { BuildLevel(); }}});
        engine->sceneManager().LoadScene("MainScene");
        Frames(3);  // the main scene, then the first level beside it
    }

    void BuildLevel() {
        using namespace CharacterTemplates;
        auto* camObject = GameObject::Create("LevelCamera");
        camObject->transform().SetPosition({kAt.x, kAt.y, -10});
        auto* cam = camObject->AddComponent<Camera>();
        // Half the visible height: the view spans y from -4.6 to 4.6, enough for the floor at -3.9
        // and the nails at 2.9.
        cam->orthographicSize = 4.6f;
        cam->backgroundColor = {0.76f, 0.87f, 0.95f};
        auto* lm = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        lm->Camera_ = cam;
        // Positions are relative to kAt and sizes are full extents, so this floor's top lies at
        // -3.9 + 0.3 = -3.6 and the ledge's at -0.6 + 0.15 = -0.45.
        Ground({0, -3.9f}, {5.6f, 0.6f});
        Ground({1.7f, -0.6f}, {2.2f, 0.3f});
        boy = CreateCharacter({Look::Boy, kAt + Vec2{-1.2f, 0.2f}});
        CreateSpikes(kAt + Vec2{-1.2f, -3.45f}, 6);
        girl = CreateCharacter({Look::Girl, kAt + Vec2{1.7f, 0.45f}, false, true});
        demon = CreateCharacter({Look::Demon, kAt + Vec2{1.2f, -2.75f}, true, false});
        CreateFire(kAt + Vec2{2.35f, -3.6f}, 0.9f);
        CreateBarrel(kAt + Vec2{-0.15f, -3.22f});
        // Hangs a hand from a new nail. The rope is created between the two first, then each end
        // is connected to that same rope.
        auto tie = [](Connectable* hand, Vec2 nail) {
            Connectable* n = RopeTemplates::CreateNail(kAt + nail);
            Rope* rope = RopeTemplates::RopePrefab().Instantiate();
            rope->CreateNewRope(n, hand, -1, -1, -1, 0, -1, 0);
            n->Connect(rope, {false});
            hand->Connect(rope, {false});
        };
        tie(boy->rightcon.get(), {-2.2f, 2.9f});
        tie(boy->leftcon.get(), {-0.2f, 2.9f});
        // Posed as built; a shot needs no physics step.
        for (CharacterC* c : {boy, girl, demon})
            c->Ragdoll_->SetRigidSimulate(false);
    }

    void Frames(int n = 1) { engine->RunFrames(n, 1.0 / 60.0); }
    // Usable only after Boot. Another Boot replaces the managers, so call these again instead of
    // keeping the reference.
    SkinManager& skins() { return *SkinManager::Instance; }
    GameManager& gm() { return *GameManager::Instance; }

    // The renderer of a character's part by its path under the character ("Body/Head/Look").
    static SpriteRenderer* Part(CharacterC* c, const std::string& path) {
        // Gives null when nothing lies at the path, so a misspelt path shows up as a null
        // renderer.
        Transform* t = c->transform().Find(path);
        return t ? t->gameObject().GetComponent<SpriteRenderer>() : nullptr;
    }

    // Declared ahead of engine, so it is destroyed after it and the folder is still there while
    // the engine shuts down.
    TempDir data;
    std::unique_ptr<Engine> engine;
    RenderSystem* render = nullptr;
    CharacterC* boy = nullptr;
    CharacterC* girl = nullptr;
    CharacterC* demon = nullptr;

  private:
    static void Ground(Vec2 at, Vec2 size) {
        GameObject* go = GameObject::Create("Ground");
        go->transform().SetPosition(Vec3(kAt + at));
        go->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
        go->AddComponent<BoxCollider2D>()->SetSize(size);
        auto* r = go->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::RoundedBox(size, 0.06f).WithOutline(0.03f, {0.13f, 0.09f, 0.1f});
        r->color = {0.55f, 0.45f, 0.36f};
        r->sortingOrder = 1;
        GameObject* grass = GameObject::Create("Grass", &go->transform());
        // Half the strip's 0.06 height is taken off, so its top is flush with the block's: for a
        // height of 0.6 the centre is at 0.27 and the top at 0.3.
        grass->transform().SetLocalPosition({0, size.y * 0.5f - 0.03f, 0});
        auto* g = grass->AddComponent<SpriteRenderer>();
        g->sprite = Sprite::Box({size.x - 0.04f, 0.06f});
        g->color = {0.45f, 0.72f, 0.3f};
        g->sortingOrder = 2;
    }
};

}  // namespace knot::test
