#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "flow/FlowTypes.h"
#include "rope/TipCutInfo.h"
#include "rope/TipRopeInfo.h"

namespace knot {

class Camera;
class GameObject;
class ObjectPool;
class RopeManager;
class UIGameHud;

// The manager of one level scene: it hands the level to the game flow, runs
// the phases of a play (tap to start, normal time, slow motion while ropes
// are drawn, normal time once they are spent) and judges the level after a
// fixed stretch of game time.
class LevelManager : public Component {
  public:
    static inline Ref<LevelManager> Instance;
    static inline int ThisLevelPlayedCount = 0;
    static inline std::string lastLevelPlayedSceneName;

    LevelStates levelstate = LevelStates::StartingScene;
    Ref<UIGameHud> gamehud;
    Ref<Camera> Camera_;
    bool CanCut = false;
    float NormalTimeDurationAtLevelStart = 2;
    float LerpDurationToSuperSlowAtLevelStart = 1;
    float ExtraWaitBeforePlaying = 0;
    int MoneyReward = 100;
    int TipReward__ = 0;
    bool HasTip = true;
    float winLoseCheckDelay = 5.5f;
    int physicFrameCount = 0;
    Ref<RopeManager> CurrentRopeManager;
    bool AutoTimeSlow = true;
    Ref<ObjectPool> ObjectPoolBlood;
    bool ThisLevelWasFinishedBeforeStart = false;
    std::vector<TipRopeInfo> TipRopes;
    // Cuts of ready-made ropes the tip shows after its ropes, in the order a player would swipe them.
    std::vector<TipCutInfo> TipCuts;
    bool ShowFailImage = false;
    Ref<GameObject> FailImage;
    float ExtraDelaysLikeDimedTutorials = 0;
    Vec2 gravity{0, -9.81f};
    bool happened1 = false;
    bool happened2 = false;
    // The first level after launch waits here, frozen, for the tap to start.
    bool waitingForTap = false;

    LevelStates LevelState() const { return levelstate; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    void OnLevelStartStuff();
    void StartPlaying();
    void PlayingInNormalTime();
    bool IsTooSoonToShowBannerInThisLevel() const;

  private:
    Sequence winloseCheck();
    Sequence showTapToStartButtonNextFrame(bool showExit);
};

}  // namespace knot
