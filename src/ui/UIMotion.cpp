/*
 * Moves interface elements a step each frame: the spin adds to the object's current angle, while
 * the pulse is worked out afresh from the clock and so gathers no drift.
 */
#include "ui/UIMotion.h"

#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gui/Graphic.h"

namespace knot {

void UISpin::Update() {
    Transform& t = transform();
    float z = t.localEulerAngles().z + degreesPerSecond * static_cast<float>(Time::unscaledDeltaTime);
    t.SetLocalRotationZ(std::fmod(z, 360.0f));
}

void UIPulse::Awake() {
    if (Graphic* g = graphic.get()) baseAlpha_ = g->color.a;
}

void UIPulse::Update() {
    const double phase = std::fmod(Time::unscaledTime / period, 1.0);
    // Runs from 0 up to 1 and back within a period: 0.5 at a quarter, 1 at half.
    const float wave = 0.5f - 0.5f * static_cast<float>(std::cos(phase * 2 * std::numbers::pi));
    const float s = 1 + scale * wave;
    transform().SetLocalScale({s, s, 1});
    if (Graphic* g = graphic.get()) g->color.a = baseAlpha_ * (minAlpha + (1 - minAlpha) * wave);
}

}  // namespace knot
