/*
 * Gives tests short ways to put a round body or a boy into the plain physics world and to reach
 * one part of a ragdoll by its object's name.
 */
#pragma once
#include <string>
#include <vector>

#include "characters/CharacterC.h"
#include "characters/CharacterTemplates.h"
#include "characters/Ragdoll.h"
#include "characters/RagdollPart.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/PhysicsFixture.h"

namespace knot::test {

// Characters and hazards in a bare physics world, one physics step per frame.
class CharacterWorldTest : public PhysicsTest {
  protected:
    static Rigidbody2D* Ball(const std::string& name, Vec2 at,
                             RigidbodyType2D type = RigidbodyType2D::Dynamic, float radius = 0.2f) {
        return Rb(PhysicsTest::Ball(name, at, radius, type));
    }
    // Takes the first part whose object bears exactly this name. An unknown name gives null, so
    // after renaming a part in the templates the tests that use the result unchecked would crash.
    static RagdollPart* Limb(CharacterC* c, const std::string& name) {
        for (auto& p : c->Ragdoll_->BodyParts)
            if (p->gameObject().name == name) return p.get();
        return nullptr;
    }
    static CharacterC* Boy(Vec2 at) {
        return CharacterTemplates::CreateCharacter({CharacterTemplates::Look::Boy, at});
    }
};

}  // namespace knot::test
