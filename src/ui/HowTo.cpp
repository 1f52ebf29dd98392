/*
 * Moves a hand from one point to another with a particle trail, over and over. Update starts
 * delayedstart, whose tween ends in endit; that starts delayed, which sets reStartmoving for the
 * next round.
 */
#include "ui/HowTo.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "util/BlimvoTween.h"

namespace knot {

void HowTo::readPositions() {
    if (Transform* s = connectableStart.get()) startpos = s->position().xy();
    if (Transform* e = connectableEnd.get()) endpos = e->position().xy();
}

void HowTo::placeHandAtStart() {
    if (GameObject* h = hand.get()) h->transform().SetPosition({startpos.x, startpos.y, 0});
}

void HowTo::OnEnable() {
    readPositions();
    placeHandAtStart();
}

void HowTo::Update() {
    if (!reStartmoving) return;
    // Cleared at once, or each following frame would start another round.
    reStartmoving = false;
    // Read anew each round, so the hand follows ends that have moved.
    readPositions();
    placeHandAtStart();
    StartSequence(delayedstart());
}

Sequence HowTo::delayedstart() {
    co_await WaitForSecondsRealtime(0.4);
    GameObject* h = hand.get();
    if (!h) co_return;
    // The tween may finish after this component is gone, so its callback tests a Ref instead of
    // using this.
    Ref<HowTo> self = this;
    StartSequence(BlimvoTween::LerpPosition(
        &h->transform(), {endpos.x, endpos.y, 0}, durationOfMove,
        [self] {
            if (self) self->endit();
        },
        false));
    if (ParticleSystem* trail = lineParticle.get()) trail->Play();
}

void HowTo::endit() {
    StartSequence(delayed());
}

Sequence HowTo::delayed() {
    co_await WaitForSecondsRealtime(0.4);
    if (ParticleSystem* trail = lineParticle.get()) trail->Stop(true);
    reStartmoving = true;
}

}  // namespace knot
