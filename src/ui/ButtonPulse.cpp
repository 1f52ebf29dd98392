/*
 * Scales its object along a sine wave of unscaled time, starting from normal size at each enable.
 */
#include "ui/ButtonPulse.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace knot {

void ButtonPulse::OnEnable() {
    startTime_ = Time::unscaledTime;
}

void ButtonPulse::Update() {
    const double t = (Time::unscaledTime - startTime_) / period;
    // With amplitude 0.06 the scale swings between 0.94 and 1.06.
    const float s = 1 + amplitude * static_cast<float>(std::sin(t * 2 * 3.14159265358979));
    transform().SetLocalScale({s, s, 1});
}

void ButtonPulse::OnDisable() {
    transform().SetLocalScale({1, 1, 1});
}

}  // namespace knot
