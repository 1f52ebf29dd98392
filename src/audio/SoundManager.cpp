/*
 * Turns named sound requests into pooled emitters and keeps the mixer in step with game speed.
 * Each play operation hands its sound, a minimum gap and a type to playSound, which drops a
 * request that comes too soon after another of the same type. One that passes takes an emitter
 * from SoundObjPool, is set up and then switched on. The result is null when the request is
 * dropped or no emitter can be had, so callers must check it before use.
 */
#include "audio/SoundManager.h"

#include <algorithm>

#include "audio/SoundObjPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace knot {
namespace {

// A history entry older than this (game seconds) can no longer block anything.
constexpr float kHistorySeconds = 20;
// Below this time scale the effects pitch is set to 0 instead of following the scale.
constexpr float kSilentPitchBelow = 0.007f;

}  // namespace

void SoundManager::Awake() {
    Instance = this;
    SetMasterMute(false);
}

void SoundManager::Update() {
    PitchToTimeScale();
}

// Unmuting sets the parameter to 0, whatever value it held before the mute.
void SoundManager::SetMasterMute(bool mute) {
    if (AudioMixer_) AudioMixer_->SetFloat("MasterVol", mute ? -80.0f : 0.0f);
}

// Runs each frame, so a change of time scale reaches the mixer without the code that made it
// having to tell this class.
void SoundManager::PitchToTimeScale() {
    if (!AudioMixer_) return;
    const auto scale = static_cast<float>(Time::timeScale);
    AudioMixer_->SetFloat("SFXTSPitch", scale < kSilentPitchBelow ? 0.0f : scale);
}

SoundObj* SoundManager::playSound(const SoundInfo& si, float minDelay, SoundTypes soundtype) {
    canplay = true;
    if (soundtype != SoundTypes::Repeatable) {
        // Game time: gaps stretch in slow motion and do not pass while time is frozen.
        const auto now = static_cast<float>(Time::time);
        // With a gap of 0.4 and requests at 10.0, 10.3 and 10.6, only the first plays: 10.3 + 0.4
        // is still past 10.6. One at 11.1 plays again, as 10.6 + 0.4 is over.
        for (const auto& h : spHistory)
            if (h.SoundType == soundtype && h.PlayedTimescaled + minDelay > now) {
                canplay = false;
                break;
            }
        // Recorded even when dropped: a burst stays quiet until it pauses for a whole gap.
        spHistory.push_back({now, soundtype});
        // Pruning is sound only while each minDelay stays under kHistorySeconds; the longest
        // passed in this file is 2.
        std::erase_if(spHistory, [now](const SoundPlayedHistory& h) {
            return h.PlayedTimescaled + kHistorySeconds <= now;
        });
        if (!canplay) return nullptr;
    }
    // A request that finds no pool has already been recorded, so it still holds back later ones of
    // its type.
    SoundObjPool* pool = SoundObjPool::Instance.get();
    if (!pool) return nullptr;
    SoundObj* s = pool->Pull();
    if (!s) return nullptr;
    s->Init(si);
    // Activation starts playback, so Init must come first or the emitter would start with its
    // previous clip and settings.
    s->gameObject().SetActive(true);
    return s;
}

// The two cases have separate types, so a human impale does not silence an object impale that
// follows at once.
SoundObj* SoundManager::PlayImpale(bool isHuman) {
    return isHuman ? playSound(impaleHumanSI, 0.4f, SoundTypes::ImpaleHuman)
                   : playSound(impaleObjectSI, 0.2f, SoundTypes::ImpaleObject);
}
SoundObj* SoundManager::PlaySharp() {
    return playSound(SharpSI, 0.4f, SoundTypes::Sharp);
}
SoundObj* SoundManager::PlaySticking() {
    return playSound(stickingToGlueSI, 0.2f, SoundTypes::StickingToGlue);
}
SoundObj* SoundManager::PlayJointSeparate() {
    return playSound(jointSeparateSI, 0.3f, SoundTypes::JointSeparate);
}
SoundObj* SoundManager::PlayRopeConnectStart() {
    return playSound(ropeConnectStartSI, 0, SoundTypes::Repeatable);
}
SoundObj* SoundManager::PlayRopeConnectEnd() {
    return playSound(ropeConnectEndSI, 0, SoundTypes::Repeatable);
}
SoundObj* SoundManager::PlayRopeCanceled() {
    return playSound(ropeCanceledSI, 0, SoundTypes::Repeatable);
}
SoundObj* SoundManager::PlayWin() {
    return playSound(winSI, 0, SoundTypes::Repeatable);
}
SoundObj* SoundManager::PlayButtonClick1() {
    return playSound(buttonClick1SI, 0, SoundTypes::Repeatable);
}
SoundObj* SoundManager::PlayButtonClick2() {
    return playSound(buttonClick2SI, 0, SoundTypes::Repeatable);
}
SoundObj* SoundManager::PlayButtonClick3() {
    return playSound(buttonClick3SI, 0, SoundTypes::Repeatable);
}
SoundObj* SoundManager::PlayButtonBack() {
    return playSound(buttonBackSI, 0, SoundTypes::Repeatable);
}
SoundObj* SoundManager::PlayBuyMissionSI() {
    return playSound(buyMissionSI, 0, SoundTypes::Repeatable);
}
SoundObj* SoundManager::PlayRagdollPartBoyImpact() {
    return playSound(ragdollPartBoyImpactSI, 2, SoundTypes::RagdollPartBoyImpact);
}
SoundObj* SoundManager::PlayRagdollPartGirlImpact() {
    return playSound(ragdollPartGirlImpactSI, 2, SoundTypes::RagdollPartGirlImpact);
}
SoundObj* SoundManager::PlayObjectImpact() {
    return playSound(objectImpactSI, 0.06f, SoundTypes::ObjectImpact);
}
SoundObj* SoundManager::PlayRopeCut() {
    return playSound(ropeCutSI, 0.2f, SoundTypes::RopeCut);
}
SoundObj* SoundManager::PlayFireBall() {
    return playSound(fireBallSI, 0.1f, SoundTypes::FireBall);
}
SoundObj* SoundManager::PlayFireBallImpact() {
    return playSound(fireBallImpactSI, 0.3f, SoundTypes::FireBallImpact);
}
SoundObj* SoundManager::PlayFailStamp() {
    return playSound(failStamp, 0, SoundTypes::Repeatable);
}

}  // namespace knot
