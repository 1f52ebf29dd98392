#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Sequence.h"
#include "flow/EnvC.h"
#include "flow/FlowTypes.h"
#include "save/SaveInfos.h"

namespace knot {

class Camera;
class GameObject;
class LevelManager;
class SaveLoad;
class SpriteRenderer;
class Text;
class Transform;

// The game-wide manager of the main scene: the flow between menus and
// levels (load, unload, reset, exit, next, win, lose) and the progression
// records (unlocked and finished levels, coins, tips, missions). Every change
// to the records is saved at once.
class GameManager : public Component {
  public:
    static inline Ref<GameManager> Instance;
    static inline std::string currentLevelSceneName;

    bool CreativeVersion = false;
    bool showGameHud = true;
    bool greenscreen = false;
    HellFireState hellFireShowState = HellFireState::Spikes;
    Ref<SaveLoad> saveload;
    Ref<Text> LogText;
    Ref<Camera> MenuCamera;
    // The loose knob left at each cut end of a rope: a small free body with a Connectable.
    Prefab<GameObject> EmptyConnectablePrefab;
    std::uint32_t RopeLayer = 0;
    std::uint32_t EyeTargetLayer = 0;
    // Cloud pictures that GenClouds scatters; white, tinted per weather.
    std::vector<Prefab<SpriteRenderer>> cloudsPrefabs;
    GameStates gameState = GameStates::Playing;
    std::vector<std::string> allSceneNames;
    std::vector<LevelSaveInfo> LevelSaveInfos;
    OtherSaveInfo OtherSaveInfo_;
    bool JustOpenedTheGame = true;
    bool FirstFramePassed = false;
    Ref<GameObject> mouseCursor;
    bool unloading = false;
    SequenceHandle delayedResetLevelCo;
    // Game time when the main scene was loaded; the scripted first level
    // waits until 4 s after it.
    double mainSceneLoadTime = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Flow.
    void LoadLevel(const std::string& levelprefixnumber);
    void ResetLevel();
    void ExitLevel();
    void GoNextLevel();
    void Win(int moneyreward, int tipreward);
    void Lose();
    GameStates GameState() const { return gameState; }
    const std::string& CurrentLevelSceneName() const { return currentLevelSceneName; }

    Sequence unloadingCurrentLevel();
    Sequence loadLevelAfterUnload_(std::string levelprefixnumber);

    // Creative toggles: nothing happens outside the creative version.
    void ToggleShowGameHud();
    bool CanShowGameHud() const { return showGameHud; }
    void ToggleGreenScreen();
    bool CanShowGreenScreen() const { return greenscreen; }
    void ToggleHellFire();
    HellFireState GetHellFireState() const { return hellFireShowState; }
    void ChangeSkin();

    // Scatters `count` copies of random cloud templates over the main
    // camera's view, from `bottomy` - 1 up to a unit above the top edge, under
    // `parent_`, each scaled by `scale`, tinted `color_`, half of them turned over.
    void GenClouds(float bottomy, int count, Color color_, Transform* parent_, float scale);

    // Level catalogue and progression.
    char16_t GetCurrentLevelPrefix() const;
    int GetCurrentLevelNumber() const;
    int GetLastUnlockedLevelNum(char16_t prefix) const;
    bool IsLevelUnlocked(int levelnum, char16_t prefix) const;
    bool LevelHasFinished(int levelnum, char16_t prefix) const;
    void unlock_Level(char16_t prefix, int levelnum, bool updateButtons);
    void win_Level(char16_t prefix, int levelnum, int moneyreward, int tipreward);
    void ifNewLevelsAddedAndLastLevelIsFinished();
    void unlockAllLevels();
    void AddMoney(int m);
    int GetCurrentMoney() const { return OtherSaveInfo_.Money; }
    void AddTip();
    void UseTip();
    int GetTipCount() const { return OtherSaveInfo_.TipCount; }
    void SetAlreadBoughtTip(char16_t prefix, int levelnum, bool alreadyboughttip);
    bool HasAlreadyBoughtTip(char16_t prefix, int levelnum) const;
    bool BuyMission(char16_t missionPrefix, int missionLevelNum, int price);
    // Offers the update page when the remote versions say the installed one
    // should update. A malformed version string throws (see UpdateIsOffered).
    void CheckUpdates();
    // The offering rule: newer published than installed, installed at most
    // the highest version asked to update, and not an iPhone. Throws
    // std::out_of_range or std::invalid_argument for a malformed version.
    static bool UpdateIsOffered(const std::string& newVersion, const std::string& maxVersionToUpdate,
                                const std::string& installed, const std::string& platform);

    // The level count of a series: 103 for the main series.
    static int GetLevelCounts(char16_t prefix);
    // The tag of a level scene name: its part before the first "-".
    static std::string TagOf(const std::string& sceneName);
    // The tag of the level after the one with `tag` ("12" → "13", "M3" → "M4").
    static std::optional<std::string> NextTag(const std::string& tag);

  private:
    Sequence resetLevelAfterInterAd();
    Sequence delayedResetLevel(float pause);
    Sequence delayedshowFailedImage(Ref<LevelManager> lost);
    LevelSaveInfo* Find(char16_t prefix, int levelnum);
    const LevelSaveInfo* Find(char16_t prefix, int levelnum) const;
    void StopDelayedReset();
    void SaveLevels();
    void SaveOther();
    static void UpdateLevelButtons();
};

}  // namespace knot
