#include "ui/SplashScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "save/SaveLoad.h"
#include "services/AppOpenAdManager.h"

namespace knot {

void SplashScreen::Start() {
    // Asked for as the app opens, the app-open advert has the splash's seconds
    // to arrive before the first level offers it; asked for later, it never would.
    AppOpenAdManager& appOpen = AppOpenAdManager::Instance();
    if (!appOpen.loading && !appOpen.IsAdAvailable()) appOpen.LoadAd();
    StartSequence(delayed());
}

Sequence SplashScreen::delayed() {
    co_await WaitForSeconds{splashSeconds};
    if (GameObject* l = loading.get()) l->SetActive(true);
    co_await WaitForSeconds{loadingSeconds};
    Engine::Current().sceneManager().LoadScene("MainScene");
}

void SplashScreen::Update() {
    // Function keys answer only inside the editor (--dev).
    if (Application::isEditor() && Input::GetKeyDown(KeyCode::F1)) {
        SaveLoad::DeleteAllSaves();
        Log::Info("1");
    }
}

}  // namespace knot
