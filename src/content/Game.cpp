#include "content/Game.h"

#include "content/Autoplay.h"
#include "content/DevDirector.h"
#include "content/FrameReport.h"
#include "content/MainScene.h"
#include "content/SplashScene.h"
#include "content/level/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "flow/FlowTypes.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"

namespace knot {

BuildScene MainSceneEntry(const GameOptions& options) {
    return {"content/scenes/MainScene.json", [options](Scene& scene) {
                BuildMainScene(scene);
                AddDevDirector(options);
                AddAutoplay(options);
            }};
}

void RegisterGameScenes(Engine& engine, const GameOptions& options) {
    std::vector<BuildScene> build =
        level::LoadBuildList(level::ContentDir(), BuildSplashScene, MainSceneEntry(options).builder);
    build.push_back({"content/scenes/TimeTest.json", BuildTimeTestScene});
    engine.sceneManager().SetBuildList(std::move(build));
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
        {"gameState", GameManager::Instance ? ToString(GameManager::Instance->gameState) : ""},
        {"levelState", LevelManager::Instance ? ToString(LevelManager::Instance->levelstate) : ""},
        {"currentLevelSceneName", GameManager::currentLevelSceneName},
        {"frameMs", FrameMsJson(engine.frameProfile())},
        {"peakRssKB", FrameProfile::PeakRssKB()},
    };
}

}  // namespace knot
