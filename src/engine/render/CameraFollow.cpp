/*
 * Moves its object a share of the way towards the target in late update, on the enabled axes only.
 */
#include "engine/render/CameraFollow.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace knot {

void CameraFollow::LateUpdate() {
    Transform* t = target.get();
    if (!t) return;
    const Vec3 goal = t->position();
    Vec3 p = transform().position();
    // Exponential ease: frame-rate independent, and 0 smoothing snaps.
    const float dt = static_cast<float>(Time::unscaledDeltaTime);
    // With smoothTime 0.25, a quarter second closes 1 - exp(-3), about 95% of the gap, however
    // many frames it takes.
    const float k = smoothTime <= 0 ? 1.0f : 1.0f - std::exp(-3.0f * dt / smoothTime);
    if (followX) p.x += (goal.x + offset.x - p.x) * k;
    if (followY) p.y += (goal.y + offset.y - p.y) * k;
    transform().SetPosition(p);
}

}  // namespace knot
