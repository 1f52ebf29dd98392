#include "ui/ArrowPointer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/RectTransform.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "flow/LevelManager.h"
#include "util/Utility.h"

namespace knot {

void ArrowPointer::Awake() {
    if (Application::platform() == "iOS") {
        // Keep the arrow clear of the notch and the home bar.
        float d = std::fabs(static_cast<float>(Screen::height) - std::round(Screen::safeArea.height));
        if (d > 5) topDownBorderMargin += d + 15;
    }
    show(false);
}

void ArrowPointer::show(bool visible) {
    if (Canvas* c = canvas.get()) {
        c->SetEnabled(visible);
        c->gameObject().SetActive(visible);
    }
}

void ArrowPointer::Update() {
    if (disabled) return;
    LevelManager* level = LevelManager::Instance.get();
    Transform* t = target.get();
    Camera* cam = level ? level->Camera_.get() : nullptr;
    if (!level || !t || !cam) {
        show(false);
        disabled = true;
        return;
    }
    const Vec3 p = t->position();
    if (!Utility::IsObjectOffscreen(*cam, p, topDownBorderMargin - 100, sideBorderMargin - 100)) {
        show(false);
        disabled = true;
        return;
    }
    if (onetime && level->levelstate != LevelStates::StartingScene) {
        show(true);
        onetime = false;
    }
    RectTransform* a = arrow.get();
    if (!a) return;
    toPos = {0, 0, 0};
    angle = Utility::GetAngelBetweenTwoPoint({p.x, p.y}, {toPos.x, toPos.y});
    a->transform().SetLocalRotationZ(angle);
    targetScreenPos = cam->WorldToScreenPoint(p);
    if (!Utility::IsObjectOffscreen(*cam, p, topDownBorderMargin, sideBorderMargin)) return;
    const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    cappedTargetScreenPos = targetScreenPos;
    // The upper bound wins when the screen is narrower than both margins.
    cappedTargetScreenPos.x = std::min(std::max(targetScreenPos.x, sideBorderMargin), w - sideBorderMargin);
    cappedTargetScreenPos.y =
        std::min(std::max(targetScreenPos.y, topDownBorderMargin), h - topDownBorderMargin);
    // The box is laid out now, before and after the move, so the move is
    // kept as its place even before its canvas has drawn once.
    if (Canvas* c = canvas.get()) c->PlaceOnScreen();
    a->Apply();
    a->transform().SetPosition(cappedTargetScreenPos);
    Vec3 local = a->transform().localPosition();
    a->transform().SetLocalPosition({local.x, local.y, 0});
    a->Apply();
}

}  // namespace knot
