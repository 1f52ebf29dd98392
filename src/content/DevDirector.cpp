/*
 * Applies the developer options from one component and builds a separate scene for the time test.
 * The skin is set on waking, while the shop and the level jump are checked each frame until what
 * they need exists, then fire once behind a flag. The tap has no flag, so it answers whenever a
 * level waits for one.
 */
#include "content/DevDirector.h"

#include "engine/core/GameObject.h"
#include "engine/gui/Text.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/TimeManager.h"
#include "skins/SkinManager.h"
#include "skins/UIShop.h"
#include "util/TimeTest.h"

namespace knot {

void DevDirector::Awake() {
    // Before any level wakes, so its characters dress in this skin from the start.
    if (SkinManager* skins = SkinManager::Instance.get(); skins && wear)
        skins->skinSaveInfos.CurrentSkin = *wear;
}

void DevDirector::Update() {
    if (UIShop* shop = UIShop::Instance.get(); shop && openShop && !shopOpened_) {
        shopOpened_ = true;
        shop->ShowHide(true);
    }
    GameManager* gm = GameManager::Instance.get();
    // The shop is handled above this gate and needs no game manager; the jump and the tap run only
    // after its first frame has passed.
    if (!gm || !gm->FirstFramePassed) return;
    if (!jumpTo.empty() && !jumped_ &&
        (LevelManager::Instance || GameManager::currentLevelSceneName.empty())) {
        jumped_ = true;
        // Both sequences start in the same update and nothing here waits between them, so the load
        // has to hold back by itself until the unload is done.
        gm->StartSequence(gm->unloadingCurrentLevel());
        gm->StartSequence(gm->loadLevelAfterUnload_(jumpTo));
    }
    LevelManager* level = LevelManager::Instance.get();
    if (autoTap && level && level->waitingForTap) level->OnLevelStartStuff();
}

void AddDevDirector(const GameOptions& options) {
    if (options.level.empty() && !options.tap && !options.skin && !options.shop) return;
    auto* director = GameObject::Create("DevDirector")->AddComponent<DevDirector>();
    director->jumpTo = options.level;
    director->autoTap = options.tap;
    director->wear = options.skin;
    director->openShop = options.shop;
}

void BuildTimeTestScene(Scene&) {
    // The scene replaces the main scene, so it brings the time control it exercises.
    GameObject::Create("TimeManager")->AddComponent<TimeManager>();
    auto* log = GameObject::Create("Log")->AddComponent<Text>();
    auto* body = GameObject::Create("Probe");
    body->transform().SetPosition({0, 3, 0});
    auto* harness = GameObject::Create("TimeTest")->AddComponent<test1>();
    harness->log_ = log;
    harness->obj = &body->transform();
}

}  // namespace knot
