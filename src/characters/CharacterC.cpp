/*
 * Runs a character's hands, face, death and, for a bad guy, the attack that follows a lost game.
 * Update acts only while the character lives: it picks the face from the game and level state, and
 * on a loss starts a single volley at the nearest living character that is not a bad guy. The
 * volley then runs as a sequence across fixed steps, so whatever it refers to may change or vanish
 * between shots.
 */
#include "characters/CharacterC.h"

#include <limits>
#include <string>

#include "audio/SoundManager.h"
#include "characters/FaceManager.h"
#include "characters/FireBall.h"
#include "characters/Ragdoll.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/gui/Text.h"
#include "engine/physics/Rigidbody2D.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/TimeManager.h"
#include "rope/Connectable.h"

namespace knot {
namespace {

constexpr int kVolleyShots = 10;

void Show(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->SetActive(on);
}

}  // namespace

void CharacterC::Awake() {
    ApplyHands();
}

// Each hand shows either the open hand, with its Connectable active, or the closed hand and the
// object it holds. Unset references are skipped. Call it again after changing either hand flag.
void CharacterC::ApplyHands() {
    Show(leftOpenHand, leftHandFree);
    Show(leftclosedHand, !leftHandFree);
    Show(leftObjInHand, !leftHandFree);
    if (Connectable* c = leftcon.get()) c->gameObject().SetActive(leftHandFree);
    Show(RightOpenHand, rightHandFree);
    Show(rightCloseHand, !rightHandFree);
    Show(rightObjInHand, !rightHandFree);
    if (Connectable* c = rightcon.get()) c->gameObject().SetActive(rightHandFree);
}

void CharacterC::OnDie(DeathInfo di) {
    SoundManager* sm = SoundManager::Instance.get();
    if (di.DeathType == DeathTypes::Burning && sm) {
        sm->PlayFireBallImpact();
        if (IsBoy)
            sm->PlayRagdollPartBoyImpact();
        else
            sm->PlayRagdollPartGirlImpact();
    }
    if (FaceManager* face = faceManager.get()) face->SetFace(FaceExp::Dead);
    GameManager* gm = GameManager::Instance.get();
    // Only a death during Playing loses the game, so later deaths do not call Lose again once that
    // state is left.
    if (gm && gm->GameState() == GameStates::Playing && LevelManager::Instance && !IsBadGuy) gm->Lose();
    TimeManager* tm = TimeManager::Instance.get();
    // Slows time only from the Normal base type, leaving any other time mode undisturbed.
    if (IsBadGuy && tm && tm->GetBaseTimeScaleType() == TimeTypes::Normal && timeSlowOnDeath)
        tm->LerpTime(0.3f, 0.15f, 0.5f);
}

void CharacterC::OnImpaled(Rigidbody2D*) {
    // The flag limits the mass change to the first impale. Glue has its own flag, so a character
    // both impaled and glued gets the same call twice.
    if (IsImpaled) return;
    IsImpaled = true;
    if (Ragdoll* r = Ragdoll_.get()) r->SetAllMass(10, r->BodyRigids, 4);
}

void CharacterC::OnStuckToGlue() {
    if (isStuckToglueAlready) return;
    isStuckToglueAlready = true;
    if (Ragdoll* r = Ragdoll_.get()) r->SetAllMass(10, r->BodyRigids, 4);
}

void CharacterC::FixedUpdate() {
    ++physicFrameCount;
    if (!(showLog && f && physicFrameCount >= 350)) return;
    // Cleared before the log is looked up, so a missing LogText uses up the single report.
    f = false;
    GameManager* gm = GameManager::Instance.get();
    Text* log = gm ? gm->LogText.get() : nullptr;
    if (!log) return;
    Ragdoll* r = Ragdoll_.get();
    float pelvisY = r && r->Pelvis ? r->Pelvis->transform().position().y : 0.0f;
    log->text += " | physicFrameCount:" + std::to_string(physicFrameCount) +
                 " | time:" + std::to_string(Time::time) +
                 " | unscaledTime:" + std::to_string(Time::unscaledTime) + " | " + std::to_string(pelvisY);
}

void CharacterC::Update() {
    if (!IsAlive()) return;
    GameManager* gm = GameManager::Instance.get();
    FaceManager* face = faceManager.get();
    // A face already showing Pressure keeps it through a win.
    if (gm && face && gm->GameState() == GameStates::Win && face->Expresion != FaceExp::Pressure)
        face->SetFace(FaceExp::Happy);
    LevelManager* lm = LevelManager::Instance.get();
    Connectable* r = rightHandCon.get();
    Connectable* l = leftHandCon.get();
    if (face && r && l && r->isConnected() && l->isConnected() && lm &&
        lm->LevelState() == LevelStates::PlayingNormalTime)
        face->SetFace(FaceExp::Pressure);
    if (onetime && IsBadGuy && gm && gm->GameState() == GameStates::Lose) {
        // The state stays Lose over many frames; without this each one would start another volley.
        onetime = false;
        ShootVolley();
    }
}

void CharacterC::ShootVolley() {
    Vec2 from = mouth ? mouth->position().xy() : transform().position().xy();
    CharacterC* target = nullptr;
    float best = std::numeric_limits<float>::max();
    for (CharacterC* c : FindObjectsOfType<CharacterC>()) {
        if (!c->IsAlive() || c->IsBadGuy) continue;
        Ragdoll* r = c->Ragdoll_.get();
        // Distance is measured to the pelvis, so a candidate without one cannot be chosen.
        if (!r || !r->Pelvis) continue;
        float d = Vec2::Distance(r->Pelvis->transform().position().xy(), from);
        if (d < best) {
            best = d;
            target = c;
        }
    }
    if (!target) return;
    if (FaceManager* face = faceManager.get()) face->LookAtThisTargetPlease = target->EyeTarget_;
    StartSequence(volley(target));
}

// Holds a Ref rather than a pointer because the target can be destroyed during a wait. A full
// volley takes at least 100 fixed steps: ten shots, each after ten or more.
Sequence CharacterC::volley(Ref<CharacterC> target) {
    for (int shot = 0; shot < kVolleyShots; ++shot) {
        int wait = Random::Range(10, 20);
        for (int i = 0; i < wait; ++i)
            co_await WaitForFixedStep{};
        // Looked up afresh for each shot, which also aims it at where the pelvis is now. A lost
        // target, pelvis or mouth ends the volley.
        CharacterC* t = target.get();
        Ragdoll* r = t ? t->Ragdoll_.get() : nullptr;
        if (!r || !r->Pelvis || !mouth) co_return;
        Vec3 at = mouth->position();
        if (FireBall* ball = fireballPrefab.Instantiate(at)) {
            ball->transform().SetPosition(at);
            ball->Shoot(r->Pelvis->transform().position().xy() - at.xy());
        }
        // Tested after the shot, so a target that dies during the wait is still fired at once more
        // before the volley stops.
        if (!t->IsAlive()) co_return;
    }
}

}  // namespace knot
