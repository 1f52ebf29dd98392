#include "content/GameIcon.h"

#include <algorithm>
#include <memory>

#include "content/PixelCanvas.h"
#include "content/ui/UiStyle.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/CanvasScaler.h"
#include "engine/gui/Font.h"
#include "engine/gui/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace knot {
namespace {

// The layout, in canvas units: a tile nearly filling the square, the logo across it.
constexpr float kCanvas = 1000;
constexpr float kTile = 960;

}  // namespace

Bitmap DrawGameIcon(int size) {
    if (size < 1) return {};
    const int factor = std::clamp(256 / size, 1, 4);
    const int drawn = size * factor;

    EngineOptions options;
    options.logToFile = false;
    Engine engine(options);
    if (!Font::LoadDefault().empty()) return {};
    auto& render = engine.AddSystem(std::make_unique<RenderSystem>());
    Screen::Set(drawn, drawn);
    {
        Engine::ConstructionScope scope;
        auto* camObject = GameObject::Create("IconCamera");
        camObject->tag = kTagMainCamera;
        camObject->transform().SetPosition({0, 0, -10});
        // Clear to the outline's colour at zero alpha: the tile's antialiased
        // edge then fades to transparent without a dark fringe.
        Color clear = ui::Palette::Ink;
        clear.a = 0;
        camObject->AddComponent<Camera>()->backgroundColor = clear;

        auto* canvasObject = GameObject::Create("IconCanvas");
        canvasObject->AddComponent<RectTransform>();
        auto* scaler = canvasObject->AddComponent<CanvasScaler>();
        scaler->referenceResolution = {kCanvas, kCanvas};
        scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
        canvasObject->AddComponent<Canvas>();
        Transform& screen = canvasObject->transform();
        const Vec2 centre{0.5f, 0.5f};
        auto* tile = ui::MakeBox(screen, "Tile", centre, {}, {kTile, kTile});
        ui::AddImage(*tile, ui::Palette::SkyDeep)->sprite = ui::RoundedSprite(190, 14, ui::Palette::Ink);
        // The splash's sky, lighter towards the top, inside the tile's straight part.
        auto* sky = ui::MakeBox(tile->transform(), "Sky", centre, {0, 150}, {kTile - 28, 420});
        ui::AddImage(*sky, ui::Palette::Sky, 120);
        ui::MakeLogo(tile->transform(), centre, {0, 10});
    }
    engine.RunFrame(1.0 / 60.0);
    Bitmap shot = render.Capture();
    // Small icons are drawn larger and averaged down: the one-pixel edge fringe
    // alone would blur a 16-pixel logo.
    return factor == 1 ? shot : Shrink(shot, shot.width() / factor, shot.height() / factor);
}

}  // namespace knot
