/*
 * Runs the game around the levels: loads and unloads their scenes, settles win and loss, and keeps
 * the saved progress, money and tips. A level is found by the tag before the first dash of its
 * scene name, a number with at most one prefix character; prefix 0 stands for none. A change of
 * level runs as sequences: unloadingCurrentLevel raises `unloading`, loadLevelAfterUnload_ waits
 * until it drops and then calls LoadLevel. The progress methods change the records in memory first
 * and then write them out through saveload.
 */
#include "flow/GameManager.h"

#include <algorithm>
#include <limits>

#include "audio/SoundManager.h"
#include "characters/CharacterC.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/LevelManager.h"
#include "flow/TimeManager.h"
#include "rope/RopePreviewManager.h"
#include "save/SaveLoad.h"
#include "services/MaxMeditation.h"
#include "services/MyFireBaseRemoteStuff.h"
#include "skins/SkinManager.h"
#include "ui/UIGameHud.h"
#include "ui/UIGameUpdate.h"
#include "ui/UIGlobal.h"
#include "ui/UILevelButtonManager.h"
#include "ui/UIMainMenuManager.h"
#include "util/Utility.h"

namespace knot {
namespace {

// The name is static and so outlives any one GameManager; it has to be cleared along with the
// other statics.
StaticReset resetSceneName([] { GameManager::currentLevelSceneName.clear(); });

// Level numbers in scene names are 16-bit, as the content rules say.
std::optional<int> ParseInt16(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Five digits at most keep the sum below within an int (99999); the range check after the sign
    // then settles the rest, so "32767" passes, "32768" fails and "-32768" passes.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return v;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AnyCharacterToSave() {
    for (CharacterC* c : FindObjectsOfType<CharacterC>())
        if (!c->IsBadGuy) return true;
    return false;
}

}  // namespace

// "12-bridge" gives "12". Without a dash, find returns npos and the whole name is the tag.
std::string GameManager::TagOf(const std::string& sceneName) {
    return sceneName.substr(0, sceneName.find('-'));
}

// "12" becomes "13" and "M7" becomes "M8". Only one leading character can be a prefix, so "AB3"
// has no next tag, and leading zeros are lost: "07" becomes "8".
std::optional<std::string> GameManager::NextTag(const std::string& tag) {
    if (tag.empty()) return std::nullopt;
    if (IsDigit(tag[0])) {
        auto n = ParseInt16(tag);
        if (!n) return std::nullopt;
        return std::to_string(*n + 1);
    }
    auto n = ParseInt16(std::string_view(tag).substr(1));
    if (!n) return std::nullopt;
    return tag.substr(0, 1) + std::to_string(*n + 1);
}

int GameManager::GetLevelCounts(char16_t prefix) {
    if (UILevelButtonManager* list = UILevelButtonManager::Instance.get())
        return list->GetLevelCounts(prefix);
    // Without the button list only the plain levels have a known count. The -1 for a lettered
    // prefix makes Win's check for a further level fail, so nothing is unlocked.
    return prefix == 0 ? UILevelButtonManager::lastLevelNumber : -1;
}

void GameManager::Awake() {
    Instance = this;
    mainSceneLoadTime = Time::time;
    allSceneNames = Utility::GetAllSceneNames();
    Time::targetFrameRate = 60;
    Time::runInBackground = false;
    if (SaveLoad* s = saveload.get()) {
        LevelSaveInfos = s->LoadLevelInfo();
        OtherSaveInfo_ = s->LoadOtherInfo();
    }
    // Needs the records loaded above, as it looks for the highest plain level among them.
    ifNewLevelsAddedAndLastLevelIsFinished();
}

void GameManager::Start() {
    if (CreativeVersion) {
        // The top-up changes memory only and reaches the save with the next SaveOther. Money of
        // 9999 becomes 59999, while 10000 stays as it is.
        if (OtherSaveInfo_.Money <= 9999) OtherSaveInfo_.Money += 50000;
        if (OtherSaveInfo_.TipCount < 20) OtherSaveInfo_.TipCount += 100;
    }
    Time::targetFrameRate = 60;
    if (JustOpenedTheGame) {
        // A new save has no record for a plain level, and -1 says so. Level 1 must be unlocked
        // first, or the next line would ask for a level "-1".
        if (GetLastUnlockedLevelNum(0) == -1) unlock_Level(0, 1, true);
        LoadLevel(std::to_string(GetLastUnlockedLevelNum(0)));
    }
    if (UIGlobal* bar = UIGlobal::Instance.get()) bar->SetMoneyBar(OtherSaveInfo_.Money, false);
}

void GameManager::Update() {
    FirstFramePassed = true;
    GameObject* cursor = mouseCursor.get();
    if (!cursor) return;
    // The editor (`--dev`) and the Windows player show where the pointer
    // presses; elsewhere the system's own pointer, or a finger, is enough.
    if (Application::isEditor() || Application::platform() == "Windows") {
        Vec2 p = Utility::GetInputMousePosWorldPos();
        // Only x and y follow the pointer; the cursor keeps its own depth.
        cursor->transform().SetPosition({p.x, p.y, cursor->transform().position().z});
        cursor->SetActive(Input::GetMouseButton(0));
    } else {
        cursor->SetActive(false);
    }
}

void GameManager::LoadLevel(const std::string& levelprefixnumber) {
    // A request made during an unload is dropped, not queued; loadLevelAfterUnload_ is the way to
    // wait for it.
    if (unloading) return;
    if (UIMainMenuManager* menu = UIMainMenuManager::Instance.get()) menu->StartLevel();
    gameState = GameStates::Playing;
    // The dash belongs to the search: without it, "1" would also match a scene such as
    // "12-bridge".
    const std::string wanted = levelprefixnumber + "-";
    auto it = std::find_if(allSceneNames.begin(), allSceneNames.end(),
                           [&](const std::string& name) { return name.rfind(wanted, 0) == 0; });
    if (it == allSceneNames.end()) {
        // The menu was already told that a level starts, so going through ExitLevel is what brings
        // the main menu back.
        ExitLevel();
        return;
    }
    // Must be set before GetCurrentLevelNumber below, which reads it, and it is the name the later
    // unload uses.
    currentLevelSceneName = *it;
    if (MyFireBaseRemoteStuff::DependencyCheckFinished && GetCurrentLevelNumber() <= 999)
        Analytics::LogEvent("Lv_" + levelprefixnumber + "_s", {{Analytics::ParameterLevelName, *it}});
    if (MaxMeditation* ads = MaxMeditation::Instance.get()) {
        // Counts loads of the same level in a row: playing one level three times gives 1, 2, 3,
        // and a different level starts again at 1.
        if (ads->LastLevelPlayed != *it) {
            ads->LoadLevelsWithoutShowingInterAd = 1;
            ads->LastLevelPlayed = *it;
        } else {
            ++ads->LoadLevelsWithoutShowingInterAd;
        }
    }
    // Additive loading keeps the scenes already open, so the menu and this manager live on beside
    // the level.
    Engine::Current().sceneManager().LoadScene(*it, LoadSceneMode::Additive);
}

Sequence GameManager::unloadingCurrentLevel() {
    if (LevelManager::Instance) {
        // Raised before the first wait. Callers count on StartSequence running up to that wait:
        // GoNextLevel starts the loader right afterwards, and it must already find the flag set.
        unloading = true;
        if (RopePreviewManager* preview = RopePreviewManager::Instance.get()) preview->ClearRededList();
        if (UIMainMenuManager* menu = UIMainMenuManager::Instance.get()) menu->ShowLoading(true);
        AsyncOperationPtr op = Engine::Current().sceneManager().UnloadSceneAsync(currentLevelSceneName);
        // Cleared only after the unload call has used it. While it is empty, ResetLevel and
        // GoNextLevel do nothing.
        currentLevelSceneName.clear();
        while (!op->isDone)
            co_await NextFrame{};
    }
    if (UIMainMenuManager* menu = UIMainMenuManager::Instance.get()) menu->ShowLoading(false);
    unloading = false;
}

// The tag is taken by value so that it lives in the coroutine; callers pass temporaries and locals
// that are gone before the wait ends.
Sequence GameManager::loadLevelAfterUnload_(std::string levelprefixnumber) {
    while (unloading)
        co_await NextFrame{};
    LoadLevel(levelprefixnumber);
}

void GameManager::StopDelayedReset() {
    if (delayedResetLevelCo) StopSequence(delayedResetLevelCo);
    delayedResetLevelCo = {};
}

void GameManager::ResetLevel() {
    // As for next: with no level named (it is on its way out) there is nothing to reload.
    if (unloading || currentLevelSceneName.empty()) return;
    // A reset by hand during the pause after a loss must cancel the waiting one, or the fresh
    // level would be reset again.
    StopDelayedReset();
    // The name is put back so that the advert pacing and the reload still see the level.
    std::string remembered = currentLevelSceneName;
    StartSequence(unloadingCurrentLevel());
    currentLevelSceneName = remembered;
    if (MaxMeditation* ads = MaxMeditation::Instance.get()) ads->ShowInterstitial();
    // Started after the advert call, because this sequence looks at the showing flag right away
    // and moves on if no advert is up.
    StartSequence(resetLevelAfterInterAd());
}

Sequence GameManager::resetLevelAfterInterAd() {
    // Instance is checked on each pass, so the wait also ends if the advert object goes away.
    while (MaxMeditation::Instance && MaxMeditation::Instance->IsShowingInterstitialAd)
        co_await NextFrame{};
    // Works from the name ResetLevel put back, and still has to wait for the unload, which may
    // outlast the advert.
    StartSequence(loadLevelAfterUnload_(TagOf(currentLevelSceneName)));
}

void GameManager::ExitLevel() {
    // A level change already under way goes on, as a second reset or next
    // would: unloading the level twice found no scene by its cleared name.
    if (unloading) return;
    if (MaxMeditation* ads = MaxMeditation::Instance.get()) ads->ShowHideBanner(true);
    StopDelayedReset();
    // The unload takes several frames, so the level's camera gives up the main tag now instead of
    // competing with the menu's camera until it is gone.
    if (LevelManager* level = LevelManager::Instance.get())
        if (Camera* cam = level->Camera_.get()) cam->gameObject().tag = kTagUntagged;
    // Also when the level is already gone (the next tag after the last level
    // finds no scene): the menu must not be left without a main camera.
    if (Camera* menuCam = MenuCamera.get()) menuCam->gameObject().tag = kTagMainCamera;
    Prefs::SetString("MissionAlarmBackButton", "");
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayButtonBack();
    if (TimeManager* tm = TimeManager::Instance.get()) tm->SetBaseTime(TimeTypes::SlowA, -1, true);
    gameState = GameStates::Playing;
    StartSequence(unloadingCurrentLevel());
    if (UIMainMenuManager* menu = UIMainMenuManager::Instance.get()) menu->ShowMainMenu();
}

void GameManager::GoNextLevel() {
    if (currentLevelSceneName.empty() || unloading) return;
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayButtonClick3();
    auto next = NextTag(TagOf(currentLevelSceneName));
    if (!next) {
        Log::Error("level scene '", currentLevelSceneName,
                   "' has no 16-bit level number; cannot go on from it");
        return;
    }
    // The next tag was worked out before this line, since the unload clears the scene name it
    // comes from.
    StartSequence(unloadingCurrentLevel());
    StartSequence(loadLevelAfterUnload_(*next));
}

void GameManager::Win(int moneyreward, int tipreward) {
    // Only the first outcome counts: a win after a loss, or a second win, changes nothing and pays
    // nothing.
    if (gameState != GameStates::Playing) return;
    Analytics::LogEvent("Lv_" + TagOf(currentLevelSceneName) + "_w",
                        {{Analytics::ParameterLevelName, currentLevelSceneName}});
    gameState = GameStates::Win;
    const char16_t prefix = GetCurrentLevelPrefix();
    const int number = GetCurrentLevelNumber();
    win_Level(prefix, number, moneyreward, tipreward);
    const char16_t missions =
        UILevelButtonManager::Instance ? UILevelButtonManager::Instance->PrefixMissions : u'M';
    // Missions are left out because they are unlocked through BuyMission. With 60 levels and 12
    // the highest unlocked, 60 >= 13 holds and winning 12 opens 13; with 60 the highest, 60 >= 61
    // fails. Winning an old level again asks for one that already has a record, which unlock_Level
    // ignores.
    if (prefix != missions && GetLevelCounts(prefix) >= GetLastUnlockedLevelNum(prefix) + 1)
        unlock_Level(prefix, number + 1, true);
    if (UIGlobal* bar = UIGlobal::Instance.get()) bar->SetMoneyBar(OtherSaveInfo_.Money, false);
}

void GameManager::Lose() {
    if (gameState != GameStates::Playing) return;
    gameState = GameStates::Lose;
    if (LevelManager* level = LevelManager::Instance.get(); level && level->ShowFailImage)
        StartSequence(delayedshowFailedImage(level));
    // With nobody left to save the reset comes after 1 s; otherwise, or when there is no
    // LevelManager, it takes 4 s.
    const float pause = LevelManager::Instance && !AnyCharacterToSave() ? 1.0f : 4.0f;
    StopDelayedReset();
    // The handle is kept so that ResetLevel and ExitLevel can cancel the pause.
    delayedResetLevelCo = StartSequence(delayedResetLevel(pause));
}

// Takes a Ref, not a raw pointer, because the level may be destroyed during the wait.
Sequence GameManager::delayedshowFailedImage(Ref<LevelManager> lost) {
    co_await WaitForSeconds(1.5);
    // The stamp belongs to the lost level: after a quick reset by hand the
    // level on screen is a fresh one and gets no stamp.
    LevelManager* level = lost.get();
    if (!level || level != LevelManager::Instance.get()) co_return;
    if (GameObject* stamp = level->FailImage.get()) stamp->SetActive(true);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayFailStamp();
}

Sequence GameManager::delayedResetLevel(float pause) {
    // The pause is game time, but never longer than as much real time: a loss
    // while time stands almost still (ropes being drawn) would otherwise wait
    // for hours, and the first level has no reset button to get out.
    const double gameEnd = Time::time + pause, realEnd = Time::unscaledTime + pause;
    while (Time::time < gameEnd && Time::unscaledTime < realEnd)
        co_await NextFrame{};
    // Forgotten before the call: ResetLevel runs StopDelayedReset, which would otherwise stop the
    // very sequence that is running here.
    delayedResetLevelCo = {};
    ResetLevel();
}

void GameManager::ToggleShowGameHud() {
    if (!CreativeVersion) return;
    showGameHud = !showGameHud;
    if (UIGameHud* hud = UIGameHud::Instance.get()) hud->ShowGameHudStuff(showGameHud);
}

void GameManager::ToggleGreenScreen() {
    if (!CreativeVersion) return;
    greenscreen = !greenscreen;
    if (EnvC* env = EnvC::Instance.get()) env->ShowGreenScreen(greenscreen);
}

void GameManager::ToggleHellFire() {
    if (!CreativeVersion) return;
    switch (hellFireShowState) {
        case HellFireState::Spikes:
            hellFireShowState = HellFireState::HellFire;
            break;
        case HellFireState::HellFire:
            hellFireShowState = HellFireState::HellFire_Spkies;
            break;
        default:
            hellFireShowState = HellFireState::Spikes;
            break;
    }
    if (EnvC* env = EnvC::Instance.get()) env->ShowHellFire(hellFireShowState);
}

void GameManager::ChangeSkin() {
    if (!CreativeVersion) return;
    SkinManager* skins = SkinManager::Instance.get();
    if (!skins) return;
    skins->SetCurrentSkinAndUse(Extensions::Next(skins->GetCurrentSkin()));
    skins->SetAllSkins();
}

void GameManager::GenClouds(float bottomy, int count, Color color_, Transform* parent_, float scale) {
    Camera* cam = Camera::main();
    if (!cam || cloudsPrefabs.empty() || count <= 0) return;
    const float right = cam->ViewportToWorldPoint({1, 0.5f, 0}).x;
    const float left = cam->ViewportToWorldPoint({0, 0.5f, 0}).x;
    const float top = cam->ViewportToWorldPoint({0.5f, 1, 0}).y;
    for (int i = 0; i < count; ++i) {
        // Clouds may lie up to one unit past the view, so some are cut by its edges: a view from
        // -5 to 5 gives x from -6 to 6. The bottom is the caller's, so bottomy 2 and a top of 8
        // give y from 1 to 9.
        const float x = Random::Range(left - 1, right + 1);
        const float y = Random::Range(bottomy - 1, top + 1);
        const auto& prefab =
            cloudsPrefabs[static_cast<std::size_t>(Random::Range(0, static_cast<int>(cloudsPrefabs.size())))];
        SpriteRenderer* cloud = prefab.Instantiate(Vec3{x, y, 110.1f}, parent_);
        if (!cloud) continue;
        // This is the local scale, so a scaled parent changes the size of its clouds as well.
        cloud->transform().SetLocalScale({scale, scale, scale});
        // About half the clouds are turned upside down, which gives a small set of prefabs more
        // variety.
        if (Random::value() < 0.5f) cloud->transform().SetLocalEulerAngles({0, 0, -180});
        cloud->color = color_;
    }
}

char16_t GameManager::GetCurrentLevelPrefix() const {
    if (currentLevelSceneName.empty()) return 0;
    std::string tag = TagOf(currentLevelSceneName);
    if (tag.empty()) {
        Log::Error("level scene '", currentLevelSceneName, "' has an empty level tag");
        return 0;
    }
    if (IsDigit(tag[0])) return 0;
    // Going through unsigned char keeps a byte above 127 from being sign-extended into a different
    // 16-bit value.
    return static_cast<char16_t>(static_cast<unsigned char>(tag[0]));
}

int GameManager::GetCurrentLevelNumber() const {
    if (currentLevelSceneName.empty()) return 0;
    std::string tag = TagOf(currentLevelSceneName);
    std::string_view digits = tag;
    // "M12" loses its letter and "12" is parsed whole. A result of 0 can mean either no level or a
    // name that would not parse.
    if (GetCurrentLevelPrefix() != 0) digits.remove_prefix(1);
    auto n = ParseInt16(digits);
    if (!n) {
        Log::Error("level scene '", currentLevelSceneName, "' has no 16-bit level number");
        return 0;
    }
    return *n;
}

// Prefix and number together identify a record. The pointer leads into the LevelSaveInfos vector,
// so it must not be used after unlock_Level, whose push_back may move the records.
const LevelSaveInfo* GameManager::Find(char16_t prefix, int levelnum) const {
    for (const LevelSaveInfo& r : LevelSaveInfos)
        if (r.Prefix == prefix && r.Number == levelnum) return &r;
    return nullptr;
}
LevelSaveInfo* GameManager::Find(char16_t prefix, int levelnum) {
    // The cast is valid because this overload runs on a non-const object; it lets both share one
    // search.
    return const_cast<LevelSaveInfo*>(std::as_const(*this).Find(prefix, levelnum));
}

// Returns -1 when the prefix has no record at all, which Start takes as a new save.
int GameManager::GetLastUnlockedLevelNum(char16_t prefix) const {
    int best = -1;
    for (const LevelSaveInfo& r : LevelSaveInfos)
        if (r.Prefix == prefix) best = std::max(best, r.Number);
    return best;
}

bool GameManager::IsLevelUnlocked(int levelnum, char16_t prefix) const {
    // A record exists only for an unlocked level, so its presence is the answer and no separate
    // flag is needed.
    return Find(prefix, levelnum) != nullptr;
}

bool GameManager::LevelHasFinished(int levelnum, char16_t prefix) const {
    const LevelSaveInfo* r = Find(prefix, levelnum);
    return r && r->Finished;
}

void GameManager::SaveLevels() {
    // Without a saveload object the change lasts in memory only.
    if (SaveLoad* s = saveload.get()) s->SaveLevelInfo(LevelSaveInfos);
}
void GameManager::SaveOther() {
    if (SaveLoad* s = saveload.get()) s->SaveOtherInfo(OtherSaveInfo_);
}
void GameManager::UpdateLevelButtons() {
    if (UILevelButtonManager* list = UILevelButtonManager::Instance.get()) list->UpdateLevelButtons();
}

void GameManager::unlock_Level(char16_t prefix, int levelnum, bool updateButtons) {
    // Keeps one record per level and protects its finished and bought-tip marks from being
    // replaced by a blank one.
    if (Find(prefix, levelnum)) return;
    LevelSaveInfo record;
    record.Number = levelnum;
    record.Prefix = prefix;
    LevelSaveInfos.push_back(record);
    SaveLevels();
    if (updateButtons) UpdateLevelButtons();
}

// Money is paid for each win, but the tips only the first time: winning a finished level again
// adds moneyreward and returns early. A level without a record pays nothing.
void GameManager::win_Level(char16_t prefix, int levelnum, int moneyreward, int tipreward) {
    LevelSaveInfo* r = Find(prefix, levelnum);
    if (!r) return;
    AddMoney(moneyreward);
    if (r->Finished) return;
    r->Finished = true;
    SaveLevels();
    UpdateLevelButtons();
    OtherSaveInfo_.TipCount += tipreward;
    SaveOther();
}

// Lets a player who had finished everything go on once lastLevelNumber has grown: with level 50
// finished and the limit now 60, level 51 is unlocked. If the highest level is unfinished, or is
// the last one, nothing happens.
void GameManager::ifNewLevelsAddedAndLastLevelIsFinished() {
    const LevelSaveInfo* last = nullptr;
    for (const LevelSaveInfo& r : LevelSaveInfos)
        if (r.Prefix == 0 && (!last || r.Number > last->Number)) last = &r;
    if (last && last->Finished && last->Number < UILevelButtonManager::lastLevelNumber)
        unlock_Level(0, last->Number + 1, false);
}

void GameManager::unlockAllLevels() {
    if (!CreativeVersion && !Application::isEditor()) return;
    for (int n = 1; n <= UILevelButtonManager::lastLevelNumber; ++n) {
        // Runs before the unlock and skips levels without a record, so those already open become
        // finished and earn a tip, while the rest are just opened.
        win_Level(0, n, 0, 1);
        unlock_Level(0, n, true);
    }
}

void GameManager::AddMoney(int m) {
    OtherSaveInfo_.Money += m;
    SaveOther();
}

void GameManager::AddTip() {
    ++OtherSaveInfo_.TipCount;
    SaveOther();
}

void GameManager::UseTip() {
    Analytics::LogEvent("Tip_Use", {{Analytics::ParameterLevelName, currentLevelSceneName}});
    // The count is not checked here, so callers must make sure there is a tip to spend.
    --OtherSaveInfo_.TipCount;
    SaveOther();
}

void GameManager::SetAlreadBoughtTip(char16_t prefix, int levelnum, bool alreadyboughttip) {
    LevelSaveInfo* r = Find(prefix, levelnum);
    if (!r) return;
    r->AlreadBoughtTip = alreadyboughttip;
    SaveLevels();
}

bool GameManager::HasAlreadyBoughtTip(char16_t prefix, int levelnum) const {
    const LevelSaveInfo* r = Find(prefix, levelnum);
    return r && r->AlreadBoughtTip;
}

bool GameManager::BuyMission(char16_t missionPrefix, int missionLevelNum, int price) {
    // Having exactly the price is enough: 500 for a mission of 500 leaves 0.
    if (OtherSaveInfo_.Money < price) return false;
    OtherSaveInfo_.Money -= price;
    unlock_Level(missionPrefix, missionLevelNum, true);
    // unlock_Level writes only the level records, so the reduced money needs its own save.
    SaveOther();
    UpdateLevelButtons();
    if (UIGlobal* bar = UIGlobal::Instance.get()) bar->SetMoneyBar(OtherSaveInfo_.Money, true);
    std::string name(1, static_cast<char>(missionPrefix));
    Analytics::LogEvent("BuyMission",
                        {{Analytics::ParameterLevelName, name + std::to_string(missionLevelNum)}});
    return true;
}

bool GameManager::UpdateIsOffered(const std::string& newVersion, const std::string& maxVersionToUpdate,
                                  const std::string& installed, const std::string& platform) {
    // The new version must be above the installed one, and the installed one no higher than the
    // maximum. With 1.4 new and a maximum of 1.3, an installed 1.2 gets the offer, but 1.3.5 does
    // not.
    return Utility::VersionV1IsBiggerThanV2(newVersion, installed) &&
           Utility::VersionV1IsBiggerEqualThanV2(maxVersionToUpdate, installed) && platform != "iOS";
}

void GameManager::CheckUpdates() {
    MyFireBaseRemoteStuff* remote = MyFireBaseRemoteStuff::Instance.get();
    if (!remote) return;
    if (!UpdateIsOffered(remote->Newversion, remote->MaxVerToUpdate, Application::version(),
                         Application::platform()))
        return;
    if (UIGameUpdate* page = UIGameUpdate::Instance.get()) page->ShowHide(true);
}

}  // namespace knot
