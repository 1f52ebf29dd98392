/*
 * Scripts a fall that slows by height instead of by time. FixedUpdate reads the lead pelvis and
 * passes through three stages: between the two markers it keeps lowering the time scale, at the
 * lower marker it slides to almost-freeze, and once time has nearly stopped it opens play and
 * shows the hint. The onetime flags make these steps happen once. Screams run in sequences of
 * their own, and Update takes the hint away.
 */
#include "flow/scripts/Level1C.h"

#include <algorithm>
#include <cmath>

#include "characters/Ragdoll.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/CameraFollow.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/TimeManager.h"
#include "flow/scripts/LevelScript.h"
#include "rope/RopePreviewManager.h"
#include "skins/SkinManager.h"
#include "ui/UIGameHud.h"
#include "ui/UIWinLose.h"

namespace knot {

void Level1C::Awake() {
    if (SkinManager* skins = SkinManager::Instance.get();
        skins && skins->GetCurrentSkin() == Skins::Deadpool) {
        if (Component* s = girlsskin.get()) s->SetEnabled(true);
        if (Component* s = boyskin.get()) s->SetEnabled(true);
    }
    LevelScript::SetShown(howto, false);
    StartSequence(screamLoop(boyScreamSound));
    StartSequence(screamLoop(girlScreamSound));
}

void Level1C::Start() {
    if (UIWinLose* win = UIWinLose::Instance.get()) win->DelayToshowPhase2 = 4.5f;
    if (LevelManager* lm = LevelManager::Instance.get()) lm->AutoTimeSlow = false;
    // Otherwise the time manager would drag the scale back to its base whenever no slide of this
    // level is running.
    if (TimeManager* tm = TimeManager::Instance.get()) tm->autoLerpToBase = false;
    // Measured once; stays 0 when a marker is missing, which switches the slowing band in
    // FixedUpdate off.
    if (startSlowing && startSlowingfreeze)
        disfrompoint1toPointFreez = std::fabs(startSlowing->position().y - startSlowingfreeze->position().y);
}

// Left before phase 2 (the menu, a skip, a reset): the pull-back to the base
// time is not this level's to keep, or every later level stays slowed.
void Level1C::OnDestroy() {
    // Once phase 2 has begun the pull-back is already on again, so there is nothing to hand back.
    if (!onetime2) return;
    if (TimeManager* tm = TimeManager::Instance.get()) tm->autoLerpToBase = true;
}

bool Level1C::LeadPelvisY(float& y) const {
    Ragdoll* lead = ragdolls.empty() ? nullptr : ragdolls.front().get();
    Rigidbody2D* pelvis = lead ? lead->Pelvis.get() : nullptr;
    if (!pelvis) return false;
    y = pelvis->position().y;
    return true;
}

void Level1C::FixedUpdate() {
    ++physicFrameCount;
    if (physicFrameCount == 1) {
        StartSequence(playAfter(boyScreamSound, 0.5f));
        StartSequence(playAfter(girlScreamSound, 1.5f));
    }
    if (physicFrameCount >= 3) {
        // A cap on the fall and the spin, whichever way they go.
        for (const Ref<Rigidbody2D>& ref : rigids) {
            Rigidbody2D* rb = ref.get();
            if (!rb) continue;
            Vec2 v = rb->velocity();
            if (std::fabs(v.y) > maxVelocityMag) {
                // Keeps the direction: with a cap of 20, -35 becomes -20. Sideways speed is left
                // as it is.
                v.y = std::copysign(maxVelocityMag, v.y);
                rb->SetVelocity(v);
            }
            const float w = rb->angularVelocity();
            if (std::fabs(w) > 1000) rb->SetAngularVelocity(std::copysign(1000.0f, w));
        }
    }
    float p = 0;
    // Without a lead pelvis or either marker, the camera, freeze and drawing steps below do not
    // run either.
    if (!LeadPelvisY(p) || !startSlowing || !startSlowingfreeze) return;
    const float slowY = startSlowing->position().y;
    const float freezeY = startSlowingfreeze->position().y;
    TimeManager* tm = TimeManager::Instance.get();

    // The distance check also keeps the division below from dividing by zero.
    if (p <= slowY && p > freezeY && disfrompoint1toPointFreez > 0) {
        // Falls in step with the height left: with markers 10 apart, 5 above the lower one gives
        // 0.25, and 1 above gives 0.05, raised to 0.08. The floor keeps the fall moving until it
        // reaches the marker.
        const float s = std::max((p - freezeY) / disfrompoint1toPointFreez * 0.5f, 0.08f);
        // Called on each physics step in the band, so each call replaces the last slide with one
        // to the newest target.
        if (tm) tm->LerpTime(s, 0.1f, 0);
        // Speed caps shrink with time but stop at 0.25, so they run from 30 at the top of the band
        // down to 15.
        temp = std::max(s, 0.25f);
        for (const Ref<Ragdoll>& r : ragdolls)
            if (Ragdoll* ragdoll = r.get()) ragdoll->ClampAllPhysicsVelocity(temp * 60, 100);
        for (const Ref<Rigidbody2D>& ref : jewlery) {
            Rigidbody2D* rb = ref.get();
            if (!rb) continue;
            const Vec2 v = rb->velocity();
            const float speed = std::sqrt(v.x * v.x + v.y * v.y);
            const float cap = temp * 60;
            // Scales the whole vector, so the direction of flight is kept.
            if (speed > cap) rb->SetVelocity(v * (cap / speed));
            rb->SetAngularVelocity(std::min(rb->angularVelocity(), 100.0f));
            rb->SetDrag(15);
            rb->SetAngularDrag(15);
        }
        if (onetime) {
            onetime = false;
            Restart(boyScreamSound.get());
        }
    }

    if (CameraFollow* cam = virtualCam.get()) {
        const bool pastCamera = virtualCamOffPoint && p <= virtualCamOffPoint->position().y;
        if (pastCamera || LevelScript::RopesLeft() == 0) cam->SetEnabled(false);
    }

    if (onetime2 && p <= freezeY) {
        onetime2 = false;
        for (const Ref<Ragdoll>& r : ragdolls)
            if (Ragdoll* ragdoll = r.get()) ragdoll->ClampAllPhysicsVelocity(7, 100);
        if (tm) {
            tm->autoLerpToBase = true;
            // The base has to change along with the slide. If it stayed at the old value, the
            // pull-back just enabled would speed time up again as soon as the slide ended.
            tm->SetBaseTime(TimeTypes::AlmostFreeze, -1, false);
            tm->LerpTime(0.0001f, 2, 0);
        }
    }

    GameManager* gm = GameManager::Instance.get();
    const double sinceMainScene = Time::time - (gm ? gm->mainSceneLoadTime : 0);
    // Met near the end of the freeze slide: from 0.08, step 99 of its 100 gives about 0.0009.
    if (onetime3 && Time::timeScale < 0.001 && sinceMainScene > 4) {
        onetime3 = false;
        if (LevelManager* lm = LevelManager::Instance.get()) lm->StartPlaying();
        if (UIGameHud* hud = UIGameHud::Instance.get()) hud->ShowGameHudStuff(true);
        LevelScript::SetShown(howto, true);
    }
}

void Level1C::Update() {
    RopePreviewManager* preview = RopePreviewManager::Instance.get();
    // The hint is shown only once, in FixedUpdate, so hiding it here is final.
    if ((preview && preview->IsShowingPreview()) || LevelScript::RopesLeft() == 0)
        LevelScript::SetShown(howto, false);
}

Sequence Level1C::screamLoop(Ref<AudioSource> sound) {
    while (true) {
        co_await WaitForSeconds{Random::Range(2.0f, 4.5f)};
        // Checked after the wait, so a scream that falls due below the marker is dropped. With no
        // lead or marker the loop goes on.
        float p = 0;
        // Once the fall slows down the screaming stops.
        if (LeadPelvisY(p) && startSlowing && p <= startSlowing->position().y) co_return;
        Restart(sound.get());
    }
}

// Covers the opening seconds, as screamLoop waits at least 2 s before its first scream.
Sequence Level1C::playAfter(Ref<AudioSource> sound, float seconds) {
    co_await WaitForSeconds{seconds};
    Restart(sound.get());
}

void Level1C::Restart(AudioSource* sound) {
    if (!sound) return;
    // Rewinds a sound that is still playing, so the scream starts from its beginning.
    sound->Stop();
    sound->SetTime(0);
    sound->Play();
}

}  // namespace knot
