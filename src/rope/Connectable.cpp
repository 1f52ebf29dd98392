/*
 * Keeps a knob's rope, used state and marker in step with the level's phase. The marker is hidden
 * on waking, shown when the drawing phase is first seen, and hidden again by a connection or by
 * normal time.
 */
#include "rope/Connectable.h"

#include "engine/core/GameObject.h"
#include "flow/LevelManager.h"
#include "rope/Rope.h"

namespace knot {

void Connectable::Awake() {
    showVisuals(false);
}

void Connectable::Update() {
    LevelManager* lm = LevelManager::Instance.get();
    if (!lm) return;
    // Runs once per knob, so a marker hidden later in this phase is not forced back on the next
    // frame.
    if (lm->LevelState() == LevelStates::PlayingSuperSlowTime && firsttime) {
        firsttime = false;
        if (!UsedUp) showVisuals(true);
    }
    if (lm->LevelState() == LevelStates::PlayingNormalTime) showVisuals(false);
}

void Connectable::Connect(Rope* rope, RopeConnectInfo rc) {
    connectedRope = rope;
    UsedUp = true;
    if (OnConnect.IsBound()) OnConnect.Invoke(rc);
    showVisuals(false);
}

// UsedUp stays set, so a released knob still counts as spent.
void Connectable::Disconnect(RopeDisconnectInfo rd) {
    connectedRope.reset();
    if (OnDisconnect.IsBound()) OnDisconnect.Invoke(rd);
}

void Connectable::showVisuals(bool show) {
    if (GameObject* k = knob.get()) k->SetActive(show);
    if (GameObject* m = knobmask.get()) m->SetActive(show);
}

Vec2 Connectable::position() const {
    return transform().position().xy();
}

}  // namespace knot
