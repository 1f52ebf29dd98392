/*
 * Connects the game to the engine: it fills the build list with the game's scenes and, when a run
 * ends, gathers the state of the engine and the game's managers into one JSON report. Registering
 * the scenes stores the content folder in a file-wide variable that the report reads later, so
 * registration has to come first for the report to name the folder.
 */
#include "content/Game.h"

#include "content/Autoplay.h"
#include "content/DevDirector.h"
#include "content/FrameReport.h"
#include "content/MainScene.h"
#include "content/SplashScene.h"
#include "content/level/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "flow/FlowTypes.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "rope/RopeManager.h"

namespace knot {
namespace {

// Where this run's levels came from, for the log and the report.
std::filesystem::path g_contentDir;

}  // namespace

BuildScene MainSceneEntry(const GameOptions& options) {
    // The options are captured by value because the builder is kept and run later, when the
    // caller's object may be gone.
    return {"content/scenes/MainScene.json", [options](Scene& scene) {
                BuildMainSceneWith(scene, {.creativeVersion = options.creative});
                AddDevDirector(options);
                AddAutoplay(options);
            }};
}

void RegisterGameScenes(Engine& engine, const GameOptions& options) {
    g_contentDir = level::ContentDir();
    Log::Info("content folder: ", g_contentDir.string());
    std::vector<BuildScene> build =
        level::LoadBuildList(g_contentDir, options.level.empty() ? BuildSplashScene : BuildQuickSplashScene,
                             MainSceneEntry(options).builder);
    // Appended after the loaded entries, so it shifts the index of none of them.
    build.push_back({"content/scenes/TimeTest.json", BuildTimeTestScene});
    engine.sceneManager().SetBuildList(std::move(build));
}

nlohmann::json BuildRunReport(const Engine& engine) {
    // The cast only serves to reach the scene manager through a const engine; the calls made on it
    // here are queries.
    auto& sm = const_cast<Engine&>(engine).sceneManager();
    nlohmann::json scenes = nlohmann::json::array();
    for (int i = 0; i < sm.sceneCount(); ++i)
        scenes.push_back(sm.GetSceneAt(i)->name());
    Scene* active = sm.GetActiveScene();
    GameManager* gm = GameManager::Instance.get();
    LevelManager* level = LevelManager::Instance.get();
    // Each manager may be absent when a run ends. The keys are written all the same, with an empty
    // string for a state and null for a number, so readers must accept both.
    RopeManager* ropes = level ? level->CurrentRopeManager.get() : nullptr;
    nlohmann::json report = {
        {"frames", engine.frames()},
        {"suspendedFrames", engine.suspendedFrames()},
        {"scenes", scenes},
        {"activeScene", active ? active->name() : ""},
        {"timeScale", Time::timeScale},
        {"physicsSteps", engine.physicsSteps()},
        {"gameTime", Time::time},
        {"unscaledTime", Time::unscaledTime},
        {"gameState", GameManager::Instance ? ToString(GameManager::Instance->gameState) : ""},
        {"levelState", LevelManager::Instance ? ToString(LevelManager::Instance->levelstate) : ""},
        {"currentLevelSceneName", GameManager::currentLevelSceneName},
        {"ropeCount", ropes ? nlohmann::json(ropes->RopeCount) : nlohmann::json()},
        {"money", gm ? nlohmann::json(gm->GetCurrentMoney()) : nlohmann::json()},
        {"tips", gm ? nlohmann::json(gm->GetTipCount()) : nlohmann::json()},
        {"contentDir", g_contentDir.string()},
        {"dataDir", Application::persistentDataPath().string()},
        {"frameMs", FrameMsJson(engine.frameProfile())},
        {"peakRssKB", FrameProfile::PeakRssKB()},
    };
    // Unlike the fields above, this key exists only while there is an Autoplay instance.
    if (const Autoplay* ap = Autoplay::Instance.get()) {
        const Scene* played = ap->level ? ap->level->gameObject().scene() : nullptr;
        report["autoplay"] = {{"level", played ? played->name() : ""},
                              {"ropesDrawn", ap->ropesDrawn},
                              {"cutsMade", ap->cutsMade},
                              {"finished", ap->finished},
                              {"problems", ap->problems}};
    }
    return report;
}

}  // namespace knot
