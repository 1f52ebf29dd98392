#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/ui/LevelPages.h"
#include "engine/gui/Button.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/Text.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "rope/Connectable.h"
#include "rope/RopeManager.h"
#include "rope/RopeTemplates.h"
#include "rope/TipPreviewLineRope.h"
#include "services/FakeServices.h"
#include "ui/UIGameHud.h"
#include "ui/UITip.h"
#include "ui/UIWinLose.h"

namespace knot::test {

// What one code-built level of the page tests holds.
struct PageLevel {
    int ropes = 2;
    bool hasTip = true;
    int money = 100;
    int tipReward = 1;
    float extraDelay = 0;
};

// The real main scene with fake adverts and recorded analytics, and small
// levels built in code, each with two nails per rope (the tip's ropes), a
// rope manager and the level pages. Levels play with the real time slides.
class LevelPagesTest : public ServicesTest {
  protected:
    static constexpr const char* kLevels[] = {"1-First", "2-Second", "5-Five", "6-Six",
                                              "7-Seven", "16-Rate",  "M3-Gap"};

    void SetUp() override {
        Connect();
        // No interstitial interrupts a reset or a win unless a test wants one.
        ads.interstitialReady = false;
    }

    // Boots on an empty data folder with the levels up to `upTo` of the main
    // series unlocked (and finished, when asked) and plays the highest one.
    void BootAt(int upTo, bool finished = false, std::vector<LevelSaveInfo> extra = {}) {
        engine.reset();
        for (const auto& entry : std::filesystem::directory_iterator(data.path()))
            std::filesystem::remove_all(entry.path());
        std::vector<LevelSaveInfo> records = Unlocked(upTo, finished);
        records.insert(records.end(), extra.begin(), extra.end());
        ASSERT_TRUE(WriteLevelsFile(data.path() / "RopeLevels.dat", records));
        engine =
            std::make_unique<Engine>(EngineOptions{.dataDir = data.path(), .dev = dev, .logToFile = false});
        Input::SetSource(&input);
        std::vector<BuildScene> build{{"content/scenes/MainScene.json", [this](Scene& s) {
                                           BuildMainSceneWith(s, {.creativeVersion = creative});
                                       }}};
        for (const char* name : kLevels)
            build.push_back({std::string("content/levels/") + name + ".json", PageLevelBuilder(name)});
        engine->sceneManager().SetBuildList(std::move(build));
        engine->sceneManager().LoadScene("MainScene");
        ASSERT_LT(FramesUntil([&] { return level() && level()->waitingForTap; }), 100);
        hud().OnLevelStartStuff();
        Frames(1);
    }
    void TearDown() override {
        Input::SetSource(nullptr);
        ServicesTest::TearDown();
    }

    SceneBuilder PageLevelBuilder(std::string name) {
        return [this, name](Scene&) {
            PageLevel page = pageLevels.count(name) ? pageLevels[name] : PageLevel{};
            auto* camObject = GameObject::Create("LevelCamera");
            camObject->transform().SetPosition({0, 0, -10});
            auto* cam = camObject->AddComponent<Camera>();
            auto* lm = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
            lm->Camera_ = cam;
            lm->HasTip = page.hasTip;
            lm->MoneyReward = page.money;
            lm->TipReward__ = page.tipReward;
            lm->ExtraDelaysLikeDimedTutorials = page.extraDelay;
            auto* rm = GameObject::Create("RopeManager")->AddComponent<RopeManager>();
            rm->RopePrefab = RopeTemplates::RopePrefab();
            rm->RopeCount = page.ropes;
            lm->CurrentRopeManager = rm;
            for (int i = 0; i < page.ropes; ++i) {
                const float y = 2.5f - 2.0f * static_cast<float>(i);
                Connectable* a = RopeTemplates::CreateNail({-2, y});
                Connectable* b = RopeTemplates::CreateNail({2, y - 0.5f});
                lm->TipRopes.push_back({a, b});
            }
            if (onBuild) onBuild(name);
            BuildLevelPages();
        };
    }

    // Runs frames until the level has begun its play (the drawing phase).
    void UntilPlaying() {
        ASSERT_LT(FramesUntil([&] { return level() && level()->levelstate != LevelStates::StartingScene; }),
                  400);
    }
    // Resets the level the way the HUD's button does and taps past nothing:
    // only the first level after launch waits for a tap.
    void ResetAndWait() {
        hud().ButtonReset();
        ASSERT_LT(FramesUntil([&] { return !gm().unloading && level() && UIGameHud::Instance; }), 200);
        Frames(1);
    }
    void GoTo(const std::string& tag) {
        gm().StartSequence(gm().unloadingCurrentLevel());
        gm().StartSequence(gm().loadLevelAfterUnload_(tag));
        ASSERT_LT(FramesUntil([&] {
                      return !gm().unloading && level() &&
                             GameManager::TagOf(gm().CurrentLevelSceneName()) == tag && UIGameHud::Instance &&
                             UIGameHud::Instance->gameObject().scene() == level()->gameObject().scene();
                  }),
                  200);
        Frames(1);
    }
    // Real seconds of 1/60 s frames.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

    UIGameHud& hud() { return *UIGameHud::Instance; }
    UITip& tips() { return *UITip::Instance; }
    UIWinLose& win() { return *UIWinLose::Instance; }
    static bool Active(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
    static int TipLines() { return static_cast<int>(FindObjectsOfType<TipPreviewLineRope>(false).size()); }
    // Names of the analytics events only, in order.
    std::vector<std::string> AnalyticsNames() const {
        std::vector<std::string> out;
        for (const auto& e : recorded.events)
            if (e.name.rfind("analytics:", 0) == 0) out.push_back(e.name.substr(10));
        return out;
    }

    bool creative = false;  // the next boot is of the creative version
    bool dev = false;       // the next boot runs as in the editor (`--dev`)
    std::map<std::string, PageLevel> pageLevels;
    std::function<void(const std::string&)> onBuild;
    ScriptedInput input;
};

}  // namespace knot::test
