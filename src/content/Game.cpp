#include "content/Game.h"

#include "content/Sounds.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace knot {
namespace {

void BuildMainScene(Scene&) {
    auto* cam = GameObject::Create("MenuCamera");
    cam->tag = kTagMainCamera;
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    BuildSoundObjects();
}

}  // namespace

void RegisterGameScenes(Engine& engine) {
    engine.sceneManager().SetBuildList({
        {"content/scenes/MainScene.json", BuildMainScene},
    });
}

nlohmann::json BuildRunReport(const Engine& engine) {
    auto& sm = const_cast<Engine&>(engine).sceneManager();
    nlohmann::json scenes = nlohmann::json::array();
    for (int i = 0; i < sm.sceneCount(); ++i)
        scenes.push_back(sm.GetSceneAt(i)->name());
    Scene* active = sm.GetActiveScene();
    return {
        {"frames", engine.frames()},
        {"scenes", scenes},
        {"activeScene", active ? active->name() : ""},
        {"timeScale", Time::timeScale},
        {"physicsSteps", engine.physicsSteps()},
        {"gameTime", Time::time},
        {"unscaledTime", Time::unscaledTime},
    };
}

}  // namespace knot
