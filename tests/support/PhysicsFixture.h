#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/EngineFixture.h"

namespace knot::test {

// Scenes of bodies stepped one physics step per frame (frames of 0.02 s).
class PhysicsTest : public EngineTest {
  protected:
    Physics2D& physics() { return Physics2D::Get(); }
    void Steps(int n) { Frames(n, 0.02); }

    static GameObject* Ball(const std::string& name, Vec2 at, float radius = 0.5f,
                            RigidbodyType2D type = RigidbodyType2D::Dynamic) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        go->AddComponent<Rigidbody2D>()->SetBodyType(type);
        go->AddComponent<CircleCollider2D>()->SetRadius(radius);
        return go;
    }
    // A static box with no body of its own.
    static GameObject* Wall(const std::string& name, Vec2 at, Vec2 size) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        go->AddComponent<BoxCollider2D>()->SetSize(size);
        return go;
    }
    static Rigidbody2D* Rb(GameObject* go) { return go->GetComponent<Rigidbody2D>(); }
};

}  // namespace knot::test
