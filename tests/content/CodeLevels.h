#pragma once
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "characters/CharacterC.h"
#include "characters/CharacterTemplates.h"
#include "characters/ObjectPool.h"
#include "content/Game.h"
#include "content/LevelCheck.h"
#include "content/level/LevelKnobs.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gui/Button.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/CanvasScaler.h"
#include "engine/gui/Image.h"
#include "engine/gui/RectTransform.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "flow/LevelManager.h"
#include "flow/scripts/LevelDemonC.h"
#include "rope/Connectable.h"
#include "rope/RopeManager.h"
#include "rope/RopeTemplates.h"

namespace knot::test {

// A boy in the air between two nails, above a fire (or standing on a floor),
// the drawing phase a second after the start. Knobs by number: 0 the left
// nail, 1 the right nail, 2 the boy's left hand, 3 his right hand (by id
// "nailLeft", "nailRight", "boy.leftHand", "boy.rightHand").
struct HangLevel {
    int ropeCount = 2;
    std::vector<std::pair<int, int>> tips{{0, 2}, {1, 3}};
    bool floor = false;  // a floor under him instead of the fire: nothing can hurt him
    Vec2 leftNail{-1.4f, 3.6f};
    bool buttonOverLeftNail = false;  // a level button named "Reset" over the left nail
    bool demonIntro = false;          // both nails out of play for the 6 s of a demon introduction
    bool wallUnderLeftNail = false;   // an impassable wall between the left nail and the boy
    float judgeDelay = 0;             // seconds after the start the level is judged; 0 keeps the game's

    SceneBuilder Builder() const {
        return [setup = *this](Scene&) {
            auto* camObject = GameObject::Create("LevelCamera");
            camObject->transform().SetPosition({0, 0, -10});
            auto* cam = camObject->AddComponent<Camera>();
            auto* lm = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
            lm->Camera_ = cam;
            lm->NormalTimeDurationAtLevelStart = 1;  // slow motion from the first step: he falls less
            if (setup.judgeDelay > 0) lm->winLoseCheckDelay = setup.judgeDelay;
            lm->ObjectPoolBlood = CharacterTemplates::CreateBloodPool();
            auto* rm = GameObject::Create("RopeManager")->AddComponent<RopeManager>();
            rm->RopePrefab = RopeTemplates::RopePrefab();
            rm->RopeCount = setup.ropeCount;
            lm->CurrentRopeManager = rm;

            CharacterC* boy = CharacterTemplates::CreateCharacter({CharacterTemplates::Look::Boy, {0, 1}});
            Connectable* knobs[] = {RopeTemplates::CreateNail(setup.leftNail),
                                    RopeTemplates::CreateNail({1.4f, 3.6f}), boy->leftHandCon.get(),
                                    boy->rightHandCon.get()};
            for (auto [from, to] : setup.tips)
                lm->TipRopes.push_back({knobs[from], knobs[to]});
            // The ids a level file would give them, for ropes named on the command line.
            auto* ids = lm->gameObject().AddComponent<level::LevelKnobs>();
            const char* names[] = {"nailLeft", "nailRight", "boy.leftHand", "boy.rightHand"};
            for (int i = 0; i < 4; ++i)
                ids->knobs.emplace_back(names[i], knobs[i]);
            if (setup.demonIntro) {
                auto* intro = GameObject::Create("LevelDemon")->AddComponent<LevelDemonC>();
                intro->c1 = knobs[0];
                intro->c2 = knobs[1];
            }
            if (setup.buttonOverLeftNail) {
                auto* canvasObject = GameObject::Create("Hud");
                canvasObject->AddComponent<CanvasScaler>();
                canvasObject->AddComponent<Canvas>();
                auto* reset = GameObject::Create("Reset", &canvasObject->transform());
                auto* rect = reset->AddComponent<RectTransform>();
                rect->anchorMin = rect->anchorMax = {0, 0};
                rect->anchoredPosition =
                    cam->WorldToScreenPoint(Vec3(setup.leftNail)).xy() * 2;  // 1080 x 1920 units
                rect->sizeDelta = {120, 120};
                reset->AddComponent<Button>();
                auto* face = GameObject::Create("Face", &reset->transform());
                auto* faceRect = face->AddComponent<RectTransform>();
                faceRect->anchorMin = {0, 0};
                faceRect->anchorMax = {1, 1};
                face->AddComponent<Image>();
            }
            if (setup.wallUnderLeftNail) {
                GameObject* wall = GameObject::Create("Wall");
                wall->layer = 9;
                wall->transform().SetPosition({-1.0f, 2.75f, 0});
                wall->AddComponent<BoxCollider2D>()->SetSize({3.0f, 0.2f});
                rm->ImpassableLayers = 1u << 9;
            }
            if (setup.floor) {
                GameObject* floor = GameObject::Create("Floor");
                floor->transform().SetPosition({0, -0.6f, 0});
                floor->AddComponent<BoxCollider2D>()->SetSize({5.4f, 0.4f});
            } else {
                CharacterTemplates::CreateFire({0, -4.6f}, 5.4f);
            }
        };
    }
};

// A level file that cannot be read: its builder gives up with an error.
inline SceneBuilder BrokenLevel() {
    return [](Scene&) { throw std::runtime_error("bad level file"); };
}

// The game's main scene with these levels after it.
inline SceneRegistrar CodeGame(std::vector<std::pair<std::string, SceneBuilder>> levels) {
    return [levels = std::move(levels)](Engine& engine, const GameOptions& options) {
        std::vector<BuildScene> build{MainSceneEntry(options)};
        for (const auto& [name, builder] : levels)
            build.push_back({"content/levels/" + name + ".json", builder});
        engine.sceneManager().SetBuildList(std::move(build));
    };
}

}  // namespace knot::test
