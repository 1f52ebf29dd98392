#include "content/MainScene.h"

#include "content/Environment.h"
#include "content/SkinLooks.h"
#include "content/Sounds.h"
#include "content/level/BuildList.h"
#include "content/ui/MenuPages.h"
#include "content/ui/ShopPage.h"
#include "content/ui/UiStyle.h"

#include "audio/SoundObj.h"
#include "characters/CharacterTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/CanvasScaler.h"
#include "engine/gui/EventSystem.h"
#include "engine/gui/Text.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/TimeManager.h"
#include "rope/RopeTemplates.h"
#include "rope/RopeTypes.h"
#include "save/SaveLoad.h"
#include "services/AppOpenUse.h"
#include "services/GoogleUpdateManager.h"
#include "services/MaxMeditation.h"
#include "services/MyFireBaseRemoteStuff.h"
#include "services/MyNotifications.h"
#include "skins/SkinManager.h"
#include "skins/UIShop.h"
#include "ui/UILevelButtonManager.h"
#include "ui/UIMainMenuManager.h"
#include "util/Diagnostics.h"
#include "util/Utility.h"

namespace knot {

namespace {

// The frame-rate readout and the pointer marker: aids for the editor (and the
// creative version), gone by their own rules everywhere else.
void BuildDiagnostics(GameManager& gm) {
    auto* canvasObject = GameObject::Create("DiagnosticsCanvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<CanvasScaler>()->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    canvasObject->AddComponent<Canvas>()->sortingOrder = 900;
    Text* fps =
        ui::MakeText(canvasObject->transform(), "FrameRate", "FPS:0", ui::TypeSize::Small, {1, 1, 1, 0.85f},
                     {0, 0}, {140, 40}, {260, 56}, TextAnchor::MiddleLeft, FontStyle::Bold);
    fps->raycastTarget = false;
    auto* counter = fps->gameObject().AddComponent<RealFrameRateCls>();
    counter->framerateText = fps;
    fps->gameObject().AddComponent<HideIfNotEditor>();

    auto* cursor = GameObject::Create("MouseCursor");
    auto* ring = cursor->AddComponent<SpriteRenderer>();
    ring->sprite = Sprite::Circle(0.32f).WithOutline(0.04f, ui::Palette::Ink);
    ring->color = {1, 1, 1, 0.55f};
    ring->sortingOrder = 1000;
    cursor->SetActive(false);
    gm.mouseCursor = cursor;
}

}  // namespace

void BuildMainScene(Scene& scene) {
    BuildMainSceneWith(scene, {});
}

void BuildMainSceneWith(Scene&, const MainSceneSettings& settings) {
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
    gm->CreativeVersion = settings.creativeVersion;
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
    BuildDiagnostics(*gm);
    UIShop* shop = BuildShopPage();
    // The main menu's skins button opens the same shop the win screen does.
    if (UIMainMenuManager* menu = BuildMenuPages()) menu->uiShop = shop;
}

}  // namespace knot
