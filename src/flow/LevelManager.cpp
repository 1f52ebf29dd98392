/*
 * Takes one level from scene load to verdict. Awake registers the level with the game flow, and
 * Start either holds it frozen for a tap or goes straight on to OnLevelStartStuff, which starts
 * the winloseCheck timer. Meanwhile FixedUpdate counts physics steps and uses that count to slow
 * time down and open the drawing phase through StartPlaying. PlayingInNormalTime closes that
 * phase, and winloseCheck finally reports to GameManager's Win or Lose.
 */
#include "flow/LevelManager.h"

#include "audio/SoundManager.h"
#include "characters/CharacterC.h"
#include "engine/core/Engine.h"
#include "engine/core/StaticReset.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "flow/GameManager.h"
#include "flow/TimeManager.h"
#include "rope/RopeManager.h"
#include "services/AppOpenAdManager.h"
#include "services/MaxMeditation.h"
#include "services/MyFireBaseRemoteStuff.h"
#include "ui/UIGameHud.h"
#include "ui/UIMainMenuManager.h"

namespace knot {
namespace {
// Both values are static, so they outlive the LevelManager of a single scene and let one load of a
// level know about the previous one.
StaticReset resetPlayCount([] {
    LevelManager::ThisLevelPlayedCount = 0;
    LevelManager::lastLevelPlayedSceneName.clear();
});

void ShowBanner(bool show) {
    if (MaxMeditation* ads = MaxMeditation::Instance.get()) ads->ShowHideBanner(show);
}
}  // namespace

void LevelManager::Awake() {
    Physics2D::Get().SetGravity(gravity);
    if (GameObject* stamp = FailImage.get()) stamp->SetActive(false);
    transform().SetPosition({0, 0, 0});
    GameManager* gm = GameManager::Instance.get();
    // Instance stays unassigned on this path, which is why Start compares it with this before
    // doing anything.
    if (!gm) {
        // Opened on its own: the game starts from its main scene.
        Engine::Current().sceneManager().LoadScene("MainScene", LoadSceneMode::Single);
        return;
    }
    Instance = this;
    // A level plays the same however it was reached (from the launch, by
    // next, from the menu): its first step, of normal time, runs in the frame it loads.
    Engine::Current().RestartFixedClock(TimeManager::originalFixedTimeStep * TimeManager::normalTimeScale);
    // The main camera tag moves from the menu camera to the level's camera, so that the two do not
    // both carry it.
    if (Camera* cam = Camera_.get()) cam->gameObject().tag = kTagMainCamera;
    if (Camera* menu = gm->MenuCamera.get()) menu->gameObject().tag = kTagUntagged;
    // Read at load, before this play can be won, so a first win still pays in full. A replay pays
    // a tenth: 100 becomes 10, and integer division turns a reward below 10 into 0.
    ThisLevelWasFinishedBeforeStart =
        gm->LevelHasFinished(gm->GetCurrentLevelNumber(), gm->GetCurrentLevelPrefix());
    if (ThisLevelWasFinishedBeforeStart) MoneyReward /= 10;
    if (UIGameHud* hud = gamehud.get()) hud->gameObject().SetActive(true);
}

void LevelManager::Start() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || Instance.get() != this) return;
    ShowBanner(false);
    Engine::Current().sceneManager().SetActiveScene(gameObject().scene());
    if (UIMainMenuManager* menu = UIMainMenuManager::Instance.get()) menu->ShowLoading(false);
    // JustOpenedTheGame is cleared further down, so only the first level after launch waits for a
    // tap; later ones begin here.
    if (!gm->JustOpenedTheGame) {
        OnLevelStartStuff();
        return;
    }
    // Time is frozen and winloseCheck has not been started yet, so waiting for the tap uses up
    // none of the level's time. OnLevelStartStuff ends the wait.
    if (TimeManager* tm = TimeManager::Instance.get()) tm->SetBaseTime(TimeTypes::Freeze, -1, true);
    if (MyFireBaseRemoteStuff::ShowAOAAfterSplash) AppOpenAdManager::Instance().ShowAdIfAvailable();
    gm->JustOpenedTheGame = false;
    waitingForTap = true;
    if (UIGameHud* hud = gamehud.get()) hud->ShowTapToStartContainer(true);
    // Level 1 of the series with prefix 0 gets its start button without the exit option.
    bool firstLevel = gm->GetCurrentLevelPrefix() == 0 && gm->GetCurrentLevelNumber() == 1;
    StartSequence(showTapToStartButtonNextFrame(!firstLevel));
}

Sequence LevelManager::showTapToStartButtonNextFrame(bool showExit) {
    co_await NextFrame{};
    if (UIGameHud* hud = gamehud.get()) hud->ShowTapToStartButton(true, showExit);
}

void LevelManager::OnLevelStartStuff() {
    waitingForTap = false;
    if (UIGameHud* hud = gamehud.get()) hud->ShowTapToStartContainer(false);
    const std::string& scene = GameManager::currentLevelSceneName;
    // Replays of one scene count 1, 2, 3 and so on, and another scene starts again at 1. A win
    // sets the count to 0 but keeps the name, so replaying a won level also counts as 1.
    if (lastLevelPlayedSceneName != scene) {
        ThisLevelPlayedCount = 1;
        lastLevelPlayedSceneName = scene;
    } else {
        ++ThisLevelPlayedCount;
    }
    // Searching backwards from position 0 can match only at the start: "1-" is caught, while a
    // name starting with "11-" still shows the HUD.
    if (scene.rfind("1-", 0) != 0)
        if (UIGameHud* hud = gamehud.get()) hud->ShowGameHudStuff(true);
    if (TimeManager* tm = TimeManager::Instance.get()) tm->SetBaseTime(TimeTypes::Normal, -1, true);
    StartSequence(winloseCheck());
    if (GameManager* gm = GameManager::Instance.get()) gm->JustOpenedTheGame = false;
}

// The factor 50 turns seconds into physics steps. With the default durations (2, 1 and 0), the
// slowdown starts at step 50, StartPlaying runs at step 100, and a level still in slow motion at
// step 275 drops to AlmostFreeze.
void LevelManager::FixedUpdate() {
    ++physicFrameCount;
    if (!AutoTimeSlow) return;
    const float n = NormalTimeDurationAtLevelStart, l = LerpDurationToSuperSlowAtLevelStart,
                e = ExtraWaitBeforePlaying;
    const float c = static_cast<float>(physicFrameCount);
    TimeManager* tm = TimeManager::Instance.get();
    if (!happened1 && (n - l) * 50 <= c) {
        happened1 = true;
        if (tm) {
            // The target of LerpTime is read from the time manager after SetBaseTime, so keep
            // these two calls in this order.
            tm->SetBaseTime(TimeTypes::SuperSlow, -1, false);
            tm->LerpTime(tm->baseTimeScaleValue, l, 0);
        }
    }
    // No flag is needed here, because StartPlaying changes levelstate and so makes this condition
    // false on later steps.
    if ((n + e) * 50 <= c && levelstate == LevelStates::StartingScene) StartPlaying();
    if (!happened2 && levelstate == LevelStates::PlayingSuperSlowTime && (n + 3.5f) * 50 <= c) {
        happened2 = true;
        if (tm) tm->SetBaseTime(TimeTypes::AlmostFreeze, 2.5f, false);
    }
}

void LevelManager::StartPlaying() {
    // Set before the rope check below, because PlayingInNormalTime may replace this state at once.
    levelstate = LevelStates::PlayingSuperSlowTime;
    if (IsTooSoonToShowBannerInThisLevel())
        ShowBanner(false);
    else if (MyFireBaseRemoteStuff::ShowBannerInLevels)
        ShowBanner(true);
    // With nothing to draw, no rope would ever spend the allowance and bring
    // normal time back: the level would stand still, uncuttable and unjudged.
    if (RopeManager* rm = CurrentRopeManager.get(); rm && rm->RopeCount <= 0) PlayingInNormalTime();
}

void LevelManager::PlayingInNormalTime() {
    ShowBanner(false);
    if (TimeManager* tm = TimeManager::Instance.get()) {
        tm->SetBaseTime(TimeTypes::Normal, 0.5f, false);
        tm->LerpTime(1, 0.5f, 0);
    }
    // Leaving PlayingSuperSlowTime also stops FixedUpdate from applying its later AlmostFreeze.
    levelstate = LevelStates::PlayingNormalTime;
}

// Covers levels below 9 of the series with prefix 0. Without a GameManager the answer is false,
// which leaves the decision to the remote setting.
bool LevelManager::IsTooSoonToShowBannerInThisLevel() const {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->GetCurrentLevelPrefix() == 0 && gm->GetCurrentLevelNumber() < 9;
}

Sequence LevelManager::winloseCheck() {
    co_await WaitForSeconds(winLoseCheckDelay);
    // One dead friendly character or one living bad guy is enough to lose. A level without
    // characters counts as won.
    bool won = true;
    for (CharacterC* c : FindObjectsOfType<CharacterC>()) {
        bool alive = c->IsAlive();
        if ((!c->IsBadGuy && !alive) || (c->IsBadGuy && alive)) won = false;
    }
    GameManager* gm = GameManager::Instance.get();
    if (!gm) co_return;
    if (won) {
        ThisLevelPlayedCount = 0;
        if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayWin();
        gm->Win(MoneyReward, TipReward__);
    } else {
        gm->Lose();
    }
}

}  // namespace knot
