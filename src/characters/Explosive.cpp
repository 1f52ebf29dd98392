/*
 * Runs an explosion in two stages: a trigger marks the object exploded and starts a timed
 * sequence, and the sequence then applies the blast and destroys the object. Blast makes two
 * passes over the physics world. The first gathers or makes rope cuts, harms bodies, sets off
 * other explosives and throws what it hits. The second pushes rope pieces, after the cuts are
 * done. The rope lists are filled during the first pass, so they depend on Blast running once per
 * object.
 */
#include "characters/Explosive.h"

#include <algorithm>
#include <limits>

#include "characters/CharacterC.h"
#include "characters/Health.h"
#include "characters/RagdollPart.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "flow/TimeManager.h"
#include "rope/Rope.h"
#include "rope/RopePiece.h"

namespace knot {
namespace {

// Compares by address, so an entry whose object is gone cannot match a live item.
template <class T>
bool Holds(const std::vector<Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const Ref<T>& r) { return r.get() == item; });
}

}  // namespace

void Explosive::Explode(float delay) {
    // The flag is raised before the wait, not at the blast. Two barrels in reach of each other
    // therefore cannot keep restarting one another, and a second hit during the delay is ignored.
    if (exploded) return;
    exploded = true;
    StartSequence(delayedKaboom(delay));
}

void Explosive::OnCollisionEnter2D(const Collision2D& collision) {
    if (!explodeOnCollision) return;
    Transform* incoming = collision.transform();
    // Only the listed transforms are spared. A collision that carries no transform still sets the
    // explosion off.
    if (incoming && Holds(noExplosionOnCollisionWithThese, static_cast<const Transform*>(incoming))) return;
    Explode(0);
}

Sequence Explosive::delayedKaboom(float delay) {
    co_await WaitForSeconds(delay);
    TimeManager* tm = TimeManager::Instance.get();
    // Slow motion starts only from normal time, so a blast during another time effect leaves that
    // effect alone.
    if (timeSlowOnExplosion && tm && tm->GetBaseTimeScaleType() == TimeTypes::Normal)
        tm->LerpTime(0.2f, 0.15f, delayedAfterTimeSlow);
    // The effect is unparented, keeping its world place, because this object is destroyed a few
    // lines below and would take its children with it.
    if (GameObject* fx = particleExplosion.get()) {
        fx->transform().SetParent(nullptr, true);
        fx->SetActive(true);
    }
    Blast();
    Destroy(&gameObject());
}

void Explosive::Blast() {
    Physics2D* physics = Physics2D::TryGet();
    if (!physics) return;
    Vec2 center = transform().position().xy();
    // With no direction and no distance the cast is an overlap test: it returns what lies within
    // the circle.
    for (const RaycastHit2D& hit : physics->CircleCastAll(center, radius, {0, 0}, 0)) {
        GameObject* go = hit.transform ? &hit.transform->gameObject() : nullptr;
        if (!go || go == &gameObject()) continue;
        Rigidbody2D* rb = hit.rigidbody;
        // Bodies that are missing or kinematic are skipped for everything below: no cut, no death,
        // no chain reaction and no push.
        if (!rb || rb->isKinematic()) continue;

        RopePiece* piece = go->GetComponent<RopePiece>();
        if (piece && piece->ParentRope) {
            Rope* rope = piece->ParentRope.get();
            if (ropeCutType == ExplosionRopeCutTypes::CutOnlyNearestPiece) {
                // allpieces holds every piece of the ropes already dealt with. When a second piece
                // of the same rope turns up among the hits it is found here, so each rope is cut
                // once.
                if (!Holds(allpieces, piece)) {
                    RopePiece* nearest = nullptr;
                    float best = std::numeric_limits<float>::max();
                    // The search covers the whole rope, not just the pieces the circle touched.
                    for (auto& p : rope->ropePieces) {
                        allpieces.push_back(p);
                        if (!p) continue;
                        float d = Vec2::Distance(p->transform().position().xy(), center);
                        if (d < best) {
                            best = d;
                            nearest = p.get();
                        }
                    }
                    if (nearest) {
                        Log::Info("Explosive: cutting ", rope->name(), " at ", nearest->name());
                        rope->Cut({nearest});
                    }
                }
            } else {
                // Here the pieces are only grouped by rope. Cutting waits until the loop ends, so
                // that each rope gets a single Cut call with all its pieces.
                auto entry =
                    std::find_if(RopeCuttedPieces_.begin(), RopeCuttedPieces_.end(),
                                 [rope](const RopeCuttedPieces& e) { return e.Rope_.get() == rope; });
                if (entry == RopeCuttedPieces_.end())
                    RopeCuttedPieces_.push_back({rope, {piece}});
                else
                    entry->CuttedPieces.push_back(piece);
            }
        }

        Health* health = go->GetComponent<Health>();
        RagdollPart* limb = go->GetComponent<RagdollPart>();
        // A limb answers with its character's health, even if it has one of its own. Its joint is
        // torn whether or not the character still lives.
        if (limb) {
            health = limb->Character_ ? limb->Character_->Health_.get() : nullptr;
            limb->SeparateJoint();
        }
        // Called for each limb that is hit. Health lets only the first report kill, while later
        // ones may still add blood.
        if (health) health->Die({DeathTypes::Explosion, &transform(), hit.point, limb});

        // Neighbours go off after this object's delayedExplosion, which makes a chain run outwards
        // in steps. One that has already exploded ignores the call.
        if (Explosive* other = go->GetComponent<Explosive>()) other->Explode(delayedExplosion);

        // Rope pieces are left for the last loop, which reaches them after the cuts and with its
        // own radius.
        if (!piece && rb->bodyType() != RigidbodyType2D::Static)
            addVelocity(transform(), rb, radius, velocityAtNoDistance, minVelocityAtNoDistancePercent,
                        maxVelocityAtNoDistancePercent);
    }

    if (ropeCutType == ExplosionRopeCutTypes::CutAllNearPieces) {
        for (const RopeCuttedPieces& entry : RopeCuttedPieces_) {
            // A piece may have been destroyed or have lost its rope since it was gathered. One
            // such piece drops the whole group, so Cut gets only pieces that still have a rope.
            bool intact = std::all_of(entry.CuttedPieces.begin(), entry.CuttedPieces.end(),
                                      [](const Ref<RopePiece>& p) { return p && p->ParentRope; });
            if (intact && entry.Rope_) entry.Rope_->Cut(entry.CuttedPieces);
        }
    }

    // ropePiecesPushExtraRadius is the full radius of this pass, not an addition to radius: by
    // default 3 against 2. The lower bound of the push is fixed at 0.3 here, whatever the field
    // says.
    for (const RaycastHit2D& hit : physics->CircleCastAll(center, ropePiecesPushExtraRadius, {0, 0}, 0)) {
        GameObject* go = hit.transform ? &hit.transform->gameObject() : nullptr;
        if (go && go->GetComponent<RopePiece>())
            addVelocity(transform(), hit.rigidbody, ropePiecesPushExtraRadius, velocityAtNoDistance, 0.3f,
                        maxVelocityAtNoDistancePercent);
    }
}

// Replaces the velocity rather than adding to it, so earlier motion is lost. With radius 2, speed
// 20 and bounds 0.3 and 0.7, a body 0.5 away has p = 0.75, held to 0.7, and leaves at 14. At
// distance 1 it gets 10, and at 1.8 p is 0.1, raised to 0.3, which gives 6. A body whose centre
// lies outside the radius has a negative p and also gets the minimum.
void Explosive::addVelocity(const Transform& source, Rigidbody2D* targetrigid, float radius_,
                            float velocityAtNoDistance_, float minvelocitypercent, float maxvelocitypercent) {
    if (!targetrigid) return;
    Vec2 d = targetrigid->transform().position().xy() - source.position().xy();
    Vec2 v = d.normalized() * velocityAtNoDistance_;
    float p = (radius_ - d.magnitude()) / radius_;
    float f = p < minvelocitypercent ? minvelocitypercent : std::min(p, maxvelocitypercent);
    targetrigid->SetVelocity(v * f);
}

}  // namespace knot
