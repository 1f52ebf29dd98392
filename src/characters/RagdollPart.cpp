/*
 * Tears a limb off its joint by chance, and bends a limb with its listed children into a starting
 * pose. The tear happens at most once, while the pose is set in Start by turning transforms about
 * the joint's anchor.
 */
#include "characters/RagdollPart.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "characters/CharacterC.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"

namespace knot {

void RagdollPart::SeparateJoint() {
    if (!CanBeSeparated) return;
    float r = Random::value();
    if (r > seperationChance || isseparated) return;
    isseparated = true;
    CharacterC* c = Character_.get();
    // An impaled character keeps the joint, but the limb still counts as separated, bleeds and
    // sounds.
    if (!(c && c->IsImpaled))
        if (HingeJoint2D* j = HingeJoint.get()) j->SetEnabled(false);
    if (ParticleSystem* blood = SeveredBlood.get()) blood->gameObject().SetActive(true);
    if (SoundManager* sm = SoundManager::Instance.get()) sm->PlayJointSeparate();
}

void RagdollPart::Start() {
    if (FakeIKRotZ == 0) return;
    HingeJoint2D* j = HingeJoint.get();
    if (!j) return;
    Rigidbody2D* connected = j->connectedBody();
    // The anchor is local to the connected body; without one it is used as a world point.
    Vec2 pivot = connected ? connected->transform().TransformPoint(Vec3(j->connectedAnchor())).xy()
                           : j->connectedAnchor();
    RotateAbout(pivot, FakeIKRotZ);
    for (auto& child : childrensforFakeIKRot)
        if (RagdollPart* p = child.get()) p->RotateAbout(pivot, FakeIKRotZ);
}

void RagdollPart::RotateAbout(Vec2 pivot, float degrees) {
    Transform& t = transform();
    Vec3 p = t.position();
    float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
    Vec2 d = p.xy() - pivot;
    // Turns the offset from the pivot: (1, 0) by 90 degrees becomes (0, 1).
    t.SetPosition({pivot.x + c * d.x - s * d.y, pivot.y + s * d.x + c * d.y, p.z});
    t.SetRotationZ(t.rotationZ() + degrees);
}

}  // namespace knot
