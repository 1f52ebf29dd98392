#include "content/MainScene.h"

#include "content/SampleShapes.h"
#include "content/Sounds.h"

#include "audio/SoundObj.h"
#include "characters/CharacterTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "flow/TimeManager.h"
#include "rope/RopeTemplates.h"
#include "rope/RopeTypes.h"

namespace knot {

void BuildMainScene(Scene&) {
    auto* camObject = GameObject::Create("MenuCamera");
    camObject->tag = kTagMainCamera;
    camObject->transform().SetPosition({0, 0, -10});
    auto* menuCamera = camObject->AddComponent<Camera>();
    menuCamera->orthographicSize = 8;
    BuildSampleShapes();
    BuildSoundObjects();
    // Level-only sounds stop once no level is loaded.
    SoundObj::levelLoaded = [] { return static_cast<bool>(LevelManager::Instance); };

    auto* managers = GameObject::Create("Managers");
    auto* saveload = managers->AddComponent<SaveLoad>();
    managers->AddComponent<TimeManager>();
    auto* gm = managers->AddComponent<GameManager>();
    gm->saveload = saveload;
    gm->MenuCamera = menuCamera;
    LayerMask::SetLayerName(kRopeLayer, "Rope");
    gm->RopeLayer = 1u << kRopeLayer;
    LayerMask::SetLayerName(CharacterTemplates::kCharacterLayer, "Character");
    LayerMask::SetLayerName(CharacterTemplates::kEyeTargetLayer, "EyeTarget");
    gm->EyeTargetLayer = 1u << CharacterTemplates::kEyeTargetLayer;
    gm->EmptyConnectablePrefab = RopeTemplates::LooseKnobPrefab();
    RopeTemplates::BuildRopeOverlay();
}

}  // namespace knot
