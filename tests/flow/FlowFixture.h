#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "characters/CharacterC.h"
#include "content/MainScene.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/TimeManager.h"
#include "save/SaveFile.h"
#include "save/SaveLoad.h"
#include "support/EngineFixture.h"

namespace knot::test {

// What a test level holds besides its manager and camera.
struct LevelSetup {
    std::vector<bool> characters;  // one entry per character: true for a bad guy
    bool deadSaved = false;        // the characters to be saved start dead
    bool autoTimeSlow = true;
    bool showFailImage = false;
};

// The real main scene and small level scenes built in code, with saves in a
// temporary data folder.
class FlowTest : public ::testing::Test {
  protected:
    void SetUp() override { Boot(); }
    void TearDown() override { engine.reset(); }

    // Starts (or restarts) the engine with the build list and the data folder.
    void Boot(std::vector<LevelSaveInfo> unlocked = {}, bool withLevels = true) {
        engine.reset();
        if (!unlocked.empty()) {
            ASSERT_TRUE(WriteLevelsFile(data.path() / "RopeLevels.dat", unlocked));
        }
        engine = std::make_unique<Engine>(EngineOptions{.dataDir = data.path(), .logToFile = false});
        BeforeMainScene();
        std::vector<BuildScene> build{{"content/scenes/MainScene.json", BuildMainScene}};
        if (withLevels)
            for (const char* name :
                 {"1-First", "2-Second", "3-Third", "37-Deep", "103-Last", "M3-Gap", "M4-Drop"})
                build.push_back({std::string("content/levels/") + name + ".json", LevelBuilder(name)});
        for (const std::string& name : moreLevels)
            build.push_back({"content/levels/" + name + ".json", LevelBuilder(name)});
        engine->sceneManager().SetBuildList(std::move(build));
        engine->sceneManager().LoadScene("MainScene");
        Frames(1);  // the main scene is in place from here on
    }

    // Runs in each Boot between making the engine and building the main scene.
    virtual void BeforeMainScene() {}

    SceneBuilder LevelBuilder(std::string name) {
        return [this, name](Scene&) {
            LevelSetup setup = setups.count(name) ? setups[name] : LevelSetup{};
            auto* camObject = GameObject::Create("LevelCamera");
            camObject->transform().SetPosition({0, 0, -10});
            auto* cam = camObject->AddComponent<Camera>();
            auto* stamp = GameObject::Create("FailImage");
            for (bool bad : setup.characters) {
                auto* go = GameObject::Create(bad ? "Demon" : "Boy");
                auto* health = go->AddComponent<Health>();
                health->isAlive = bad || !setup.deadSaved;
                auto* c = go->AddComponent<CharacterC>();
                c->IsBadGuy = bad;
                c->Health_ = health;
            }
            auto* lm = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
            lm->Camera_ = cam;
            lm->AutoTimeSlow = setup.autoTimeSlow;
            lm->ShowFailImage = setup.showFailImage;
            lm->FailImage = stamp;
            if (auto extra = levelContent.find(name); extra != levelContent.end()) extra->second(*lm);
        };
    }

    void Frames(int n = 1) { engine->RunFrames(n, 1.0 / 60.0); }
    // Runs frames until `done` holds, at most `limit`; answers the frames run.
    int FramesUntil(const std::function<bool()>& done, int limit = 20000) {
        int n = 0;
        while (!done() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
    // Hides the main scene's stand-in picture (a backdrop, a hanging figure
    // and spikes), which would cover what a screenshot is for.
    static void HideStandIns() {
        for (const char* name :
             {"Backdrop", "Ground", "Spikes", "Knob", "Rope", "Head", "Body", "Arm", "Leg"})
            for (Renderer* r : FindObjectsOfType<Renderer>())
                if (GameObject& go = r->gameObject(); go.name == name && !go.transform().parent() &&
                                                      go.scene() && go.scene()->name() == "MainScene")
                    go.SetActive(false);
    }
    GameManager& gm() { return *GameManager::Instance; }
    LevelManager* level() { return LevelManager::Instance.get(); }
    TimeManager& tm() { return *TimeManager::Instance; }
    static std::vector<LevelSaveInfo> Unlocked(int upTo, bool finished = false) {
        std::vector<LevelSaveInfo> out;
        for (int n = 1; n <= upTo; ++n)
            out.push_back({n, 0, false, finished, std::nullopt});
        return out;
    }
    // Boots with the records and presses past the tap of the first level.
    void StartPlaying(std::vector<LevelSaveInfo> unlocked = Unlocked(1)) {
        Boot(std::move(unlocked));
        ASSERT_LT(FramesUntil([&] { return level() && level()->waitingForTap; }), 100);
        level()->OnLevelStartStuff();
    }

    TempDir data;
    std::map<std::string, LevelSetup> setups;
    // Level scenes in the build after the usual ones, from the next Boot.
    std::vector<std::string> moreLevels;
    // More of a test level's content, built after its manager.
    std::map<std::string, std::function<void(LevelManager&)>> levelContent;
    std::unique_ptr<Engine> engine;
};

}  // namespace knot::test
