#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"

namespace knot {

Camera* Camera::main() {
    for (Camera* cam : enabled_)
        if (cam->gameObject().CompareTag(kTagMainCamera)) return cam;
    return nullptr;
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
    Vec3 rel = t.InverseTransformDirection(world - t.position());
    float h = 2 * orthographicSize;
    float w = h * aspect();
    return {rel.x / w + 0.5f, rel.y / h + 0.5f, rel.z};
}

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
