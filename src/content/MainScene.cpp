#include "content/MainScene.h"

#include "content/Environment.h"
#include "content/SkinLooks.h"
#include "content/Sounds.h"
#include "content/level/BuildList.h"
#include "content/ui/MenuPages.h"
#include "content/ui/ShopPage.h"

#include "audio/SoundObj.h"
#include "characters/CharacterTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/gui/EventSystem.h"
#include "engine/render/Camera.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "flow/TimeManager.h"
#include "rope/RopeTemplates.h"
#include "rope/RopeTypes.h"
#include "services/AppOpenUse.h"
#include "services/GoogleUpdateManager.h"
#include "services/MaxMeditation.h"
#include "services/MyFireBaseRemoteStuff.h"
#include "services/MyNotifications.h"
#include "skins/SkinManager.h"
#include "skins/UIShop.h"
#include "ui/UILevelButtonManager.h"
#include "ui/UIMainMenuManager.h"
#include "util/Utility.h"

namespace knot {

void BuildMainScene(Scene&) {
    // The main series runs as far as the build's levels go: no button for a
    // level it lacks, and an update that adds levels opens the first new one.
    const int lastMain = level::SeriesLengthsOf(Utility::GetAllSceneNames(), 'M').main;
    UILevelButtonManager::lastLevelNumber = lastMain > 0 ? lastMain : UILevelButtonManager::kMainSeriesLength;
    auto* camObject = GameObject::Create("MenuCamera");
    camObject->tag = kTagMainCamera;
    camObject->transform().SetPosition({0, 0, -10});
    auto* menuCamera = camObject->AddComponent<Camera>();
    menuCamera->orthographicSize = 8;
    CharacterTemplates::SetDresser(DressForSkins);
    BuildSoundObjects();
    // Level-only sounds stop once no level is loaded.
    SoundObj::levelLoaded = [] { return static_cast<bool>(LevelManager::Instance); };

    // Before the managers: their first frames come first, so the analytics
    // readiness flag is set when the game loads its first level.
    auto* services = GameObject::Create("Services");
    services->AddComponent<MaxMeditation>();
    services->AddComponent<AppOpenUse>();
    services->AddComponent<MyFireBaseRemoteStuff>();
    services->AddComponent<GoogleUpdateManager>();
    services->AddComponent<MyNotifications>();

    auto* managers = GameObject::Create("Managers");
    auto* saveload = managers->AddComponent<SaveLoad>();
    managers->AddComponent<TimeManager>();
    // After SaveLoad: it reads the skin record when it wakes.
    managers->AddComponent<SkinManager>();
    auto* gm = managers->AddComponent<GameManager>();
    gm->saveload = saveload;
    gm->MenuCamera = menuCamera;
    LayerMask::SetLayerName(kRopeLayer, "Rope");
    gm->RopeLayer = 1u << kRopeLayer;
    LayerMask::SetLayerName(CharacterTemplates::kCharacterLayer, "Character");
    LayerMask::SetLayerName(CharacterTemplates::kEyeTargetLayer, "EyeTarget");
    gm->EyeTargetLayer = 1u << CharacterTemplates::kEyeTargetLayer;
    gm->EmptyConnectablePrefab = RopeTemplates::LooseKnobPrefab();
    gm->cloudsPrefabs = CloudPrefabs();
    RopeTemplates::BuildRopeOverlay();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    UIShop* shop = BuildShopPage();
    // The main menu's skins button opens the same shop the win screen does.
    if (UIMainMenuManager* menu = BuildMenuPages()) menu->uiShop = shop;
}

}  // namespace knot
