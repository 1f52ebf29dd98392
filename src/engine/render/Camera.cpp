/*
 * Keeps the list of enabled cameras and converts points between world, viewport, screen and target
 * pixels. The list follows OnEnable and OnDisable, and main() searches it by tag. The screen
 * conversions are chained through viewport space and read the current Screen size, while
 * WorldToPixelMatrix takes its target's size from the caller.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Screen.h"

namespace knot {
namespace {
StaticReset resetCameras([] { Camera::ResetRegistry(); });
}  // namespace

// With several tagged cameras the one enabled first wins; null when none is enabled.
Camera* Camera::main() {
    for (Camera* cam : enabled_)
        if (cam->gameObject().CompareTag(kTagMainCamera)) return cam;
    return nullptr;
}

void Camera::SetAsMain() {
    // Inactive cameras too, or one would take the role back when it wakes.
    for (GameObject* other : Engine::Current().sceneManager().AllGameObjects())
        if (other != &gameObject() && other->CompareTag(kTagMainCamera) && other->GetComponent<Camera>())
            other->tag = kTagUntagged;
    gameObject().tag = kTagMainCamera;
}

Camera::~Camera() {
    // Keeps a dead pointer out of the list; erasing one already removed does nothing.
    std::erase(enabled_, this);
}

void Camera::OnEnable() {
    enabled_.push_back(this);
}
void Camera::OnDisable() {
    std::erase(enabled_, this);
}

float Camera::aspect() const {
    return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1.0f;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Transform& t = transform();
    // Undoes the camera's position and rotation first, so the division works along the view's own
    // axes. At size 5 and aspect 0.5 the view is 5 units wide, and a point 1.25 to the right lands
    // at 0.75.
    Vec3 rel = t.InverseTransformDirection(world - t.position());
    float h = 2 * orthographicSize;
    float w = h * aspect();
    return {rel.x / w + 0.5f, rel.y / h + 0.5f, rel.z};
}

// The exact reverse of WorldToViewportPoint; a change to one needs the same in the other.
Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    const Transform& t = transform();
    float h = 2 * orthographicSize;
    float w = h * aspect();
    Vec3 rel{(viewport.x - 0.5f) * w, (viewport.y - 0.5f) * h, viewport.z};
    return t.position() + t.TransformDirection(rel);
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
    return {screen.x / static_cast<float>(Screen::width), screen.y / static_cast<float>(Screen::height),
            screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
    return {viewport.x * static_cast<float>(Screen::width), viewport.y * static_cast<float>(Screen::height),
            viewport.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

}  // namespace knot

namespace knot {

float Camera::pixelsPerUnit() const {
    // A height of 1920 at size 5 gives 192 pixels per world unit.
    return orthographicSize > 0 ? static_cast<float>(Screen::height) / (2 * orthographicSize) : 0.0f;
}

Affine2 Camera::WorldToPixelMatrix(int width, int height) const {
    const Transform& t = transform();
    const float ppu = orthographicSize > 0 ? static_cast<float>(height) / (2 * orthographicSize) : 0.0f;
    const float r = -t.rotationZ() * kDeg2Rad;
    const float cs = std::cos(r), sn = std::sin(r);
    const Vec3 eye = t.position();
    // p = centre + flipY(rotate(-angle, world - eye)) * ppu
    Affine2 m;
    // The b and d terms carry the y flip. Unrotated at the origin, with size 5 and height 1000,
    // world y 1 lands on row 500 - 100 = 400.
    m.a = cs * ppu;
    m.b = -sn * ppu;
    m.c = -sn * ppu;
    m.d = -cs * ppu;
    m.tx = static_cast<float>(width) * 0.5f - (m.a * eye.x + m.c * eye.y);
    m.ty = static_cast<float>(height) * 0.5f - (m.b * eye.x + m.d * eye.y);
    m.tz = -eye.z;
    return m;
}

}  // namespace knot
