/*
 * Builds the splash scene in code: a camera, a canvas with sky, logo and tagline, and a loading
 * panel that starts hidden. MakeSplash puts it together and returns the SplashScreen component,
 * which holds the reference to that panel. Both public builders go through it, and the quick one
 * then sets the two durations to zero.
 */
#include "content/SplashScene.h"

#include "content/ui/UiStyle.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "ui/SplashScreen.h"

namespace knot {

namespace {

SplashScreen* MakeSplash() {
    Engine::ConstructionScope scope;
    auto* camObject = GameObject::Create("SplashCamera");
    camObject->tag = kTagMainCamera;
    camObject->transform().SetPosition({0, 0, -10});
    camObject->AddComponent<Camera>()->backgroundColor = ui::Palette::SkyDeep;

    // A plain canvas rather than a page: the splash is shown from its first frame.
    auto* canvasObject = GameObject::Create("SplashCanvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<CanvasScaler>()->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    canvasObject->AddComponent<Canvas>();
    Transform& screen = canvasObject->transform();
    ui::MakeSky(screen);
    ui::MakeLogo(screen, {0.5f, 0.5f}, {0, 260});
    ui::MakeText(screen, "Tagline", "Draw ropes. Save everyone.", ui::TypeSize::Body, ui::Palette::White,
                 {0.5f, 0.5f}, {0, 50}, {1000, 80}, TextAnchor::MiddleCenter, FontStyle::Bold);

    auto* loading = ui::MakeBox(screen, "Loading", {0.5f, 0}, {0, 420}, {700, 300});
    ui::MakeSpinner(loading->transform(), {0.5f, 1}, {0, -80}, 140);
    ui::MakeText(loading->transform(), "Label", "Loading...", ui::TypeSize::Heading, ui::Palette::White,
                 {0.5f, 0}, {0, 60}, {700, 90}, TextAnchor::MiddleCenter, FontStyle::Bold);
    // Switched off after its label and spinner are in place; the reference handed to the splash
    // below is its way to reach the hidden panel.
    loading->gameObject().SetActive(false);

    auto* splash = canvasObject->AddComponent<SplashScreen>();
    splash->loading = &loading->gameObject();
    return splash;
}

}  // namespace

void BuildSplashScene(Scene&) {
    MakeSplash();
}

void BuildQuickSplashScene(Scene&) {
    SplashScreen* splash = MakeSplash();
    // MakeSplash has returned, so its construction scope is already closed when these two fields
    // change.
    splash->splashSeconds = 0;
    splash->loadingSeconds = 0;
}

}  // namespace knot
