/*
 * Runs the menu's moving backdrop: scales the rain to the menu camera, fills the view with clouds
 * and then keeps throwing in objects. Start measures the screen edges once, and spawn places each
 * object relative to them. Update makes one throw from each of the three sides, then draws a new
 * random delay.
 */
#include "flow/BackgroundStuff.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "flow/GameManager.h"
#include "util/Diagnostics.h"

namespace knot {

void BackgroundStuff::Awake() {
    GameManager* gm = GameManager::Instance.get();
    Camera* menu = gm ? gm->MenuCamera.get() : nullptr;
    GameObject* r = rain.get();
    if (!menu || !r) return;
    // A camera of size 8 leaves the rain as built (8 * 0.125 = 1); size 10 makes it 1.25 times as
    // wide and tall.
    const float k = menu->orthographicSize * 0.125f;
    const Vec3 s = r->transform().localScale();
    r->transform().SetLocalScale({s.x * k, s.y * k, s.z});
}

void BackgroundStuff::Start() {
    if (Camera* cam = Camera::main()) {
        auto edge = [cam](float vx, float vy) {
            Vec3 p = cam->ViewportToWorldPoint({vx, vy, 0});
            return Vec3{p.x, p.y, 0};
        };
        rightside = edge(1, 0.5f);
        leftside = edge(0, 0.5f);
        // Start also uses this height negated as the bottom edge, which holds for a camera centred
        // on y = 0.
        topside = edge(0.5f, 1);
    }
    // From the bottom edge up: the whole screen height.
    if (GameManager* gm = GameManager::Instance.get())
        gm->GenClouds(-topside.y, 50, cloudColor, &transform(), 1);
}

void BackgroundStuff::Update() {
    const float now = static_cast<float>(Time::time);
    // With both fields at their default 0, the first Update throws at once.
    if (now < lastspawntime + currentdelay) return;
    currentdelay = Random::Range(spawnDelayRange.x, spawnDelayRange.y);
    lastspawntime = now;
    spawn(sides::Right);
    spawn(sides::Left);
    spawn(sides::Top);
}

VelocityGen* BackgroundStuff::spawn(sides side) {
    if (Prefabs.empty()) return nullptr;
    Vec3 at;
    Vec2 v;
    switch (side) {
        case sides::Right:
            at = rightside + Vec3(rightSpawnOffset) + Vec3{0, Random::Range(2.0f, 7.0f), 0};
            v = {-Random::Range(minVelocity, maxVelocity), Random::Range(15.0f, 25.0f)};
            break;
        case sides::Left:
            at = leftside + Vec3(leftSpawnOffset) + Vec3{0, Random::Range(2.0f, 7.0f), 0};
            v = {Random::Range(minVelocity, maxVelocity), Random::Range(15.0f, 25.0f)};
            break;
        case sides::Top:
            at = topside + Vec3(topSpawnOffset) + Vec3{Random::Range(-2.0f, 2.0f), 0, 0};
            v = {static_cast<float>(Random::Range(-1, 1)), -20};
            break;
    }
    // The pick relies on the integer Range leaving out its upper end.
    const auto& prefab =
        Prefabs[static_cast<std::size_t>(Random::Range(0, static_cast<int>(Prefabs.size())))];
    VelocityGen* copy = prefab.Instantiate(at, &transform());
    if (!copy) return nullptr;
    // The copy's own root: the object hanging directly under this one.
    Transform* top = &copy->transform();
    // The VelocityGen may sit deep inside the prefab, so the lifetime goes on the top object to
    // cover the whole copy.
    while (top->parent() && top->parent() != &transform())
        top = top->parent();
    GameObject& root = top->gameObject();
    for (Rigidbody2D* rb : root.GetComponentsInChildren<Rigidbody2D>(true))
        rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Discrete);
    root.AddComponent<DieAfterDelay>()->LifeTime = 3;
    copy->startVelocity = v;
    copy->startAngVelocity = Random::Range(minAngVelocity, maxAngVelocity);
    return copy;
}

}  // namespace knot
