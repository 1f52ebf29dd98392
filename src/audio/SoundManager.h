#pragma once
#include <vector>

#include "audio/SoundInfo.h"
#include "audio/SoundObj.h"
#include "audio/SoundTypes.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// Every short sound of the game, by named play operation. A request of a
// suppressible type closer than its minimum gap (game time) to the previous
// request of that type is dropped; what is heard plays on a pooled emitter.
// Also mutes the master around full-screen adverts and bends the pitch of the
// time-scaled effects to the time scale.
//
// Each play operation returns the emitter it started, or null when the
// request was dropped (or there is no pool).
class SoundManager : public Component {
  public:
    static inline Ref<SoundManager> Instance;

    // Exposes "MasterVol" and "SFXTSPitch" (set here) and "SFXVol",
    // "SFXTSVol", "MusicVol" (set by the settings page), in dB.
    Ref<AudioMixer> AudioMixer_;

    SoundInfo impaleHumanSI;
    SoundInfo impaleObjectSI;
    SoundInfo SharpSI;
    SoundInfo jointSeparateSI;
    SoundInfo ropeConnectStartSI;
    SoundInfo ropeConnectEndSI;
    SoundInfo ropeCanceledSI;
    SoundInfo winSI;
    SoundInfo buttonClick1SI;
    SoundInfo buttonClick2SI;
    SoundInfo buttonClick3SI;
    SoundInfo buttonBackSI;
    SoundInfo buyMissionSI;
    SoundInfo objectImpactSI;
    SoundInfo ragdollPartGirlImpactSI;
    SoundInfo ragdollPartBoyImpactSI;
    SoundInfo ropeCutSI;
    SoundInfo fireBallSI;
    SoundInfo fireBallImpactSI;
    SoundInfo failStamp;
    SoundInfo stickingToGlueSI;

    // Requests of suppressible types younger than 20 s of game time.
    std::vector<SoundPlayedHistory> spHistory;
    bool canplay = true;  // the verdict on the request being handled

    void Awake() override;
    void Update() override;

    SoundObj* PlayImpale(bool isHuman);
    SoundObj* PlaySharp();
    SoundObj* PlaySticking();
    SoundObj* PlayJointSeparate();
    SoundObj* PlayRopeConnectStart();
    SoundObj* PlayRopeConnectEnd();
    SoundObj* PlayRopeCanceled();
    SoundObj* PlayWin();
    SoundObj* PlayButtonClick1();
    SoundObj* PlayButtonClick2();
    SoundObj* PlayButtonClick3();
    SoundObj* PlayButtonBack();
    SoundObj* PlayBuyMissionSI();
    SoundObj* PlayRagdollPartBoyImpact();
    SoundObj* PlayRagdollPartGirlImpact();
    SoundObj* PlayObjectImpact();
    SoundObj* PlayRopeCut();
    SoundObj* PlayFireBall();
    SoundObj* PlayFireBallImpact();
    SoundObj* PlayFailStamp();

    // "MasterVol" to -80 dB (silent) or back to exactly 0 dB; the effect and
    // music levels chosen in the settings are left alone.
    void SetMasterMute(bool mute);
    // "SFXTSPitch" follows the time scale, and is 0 below 0.007, where the
    // sounds would only rumble.
    void PitchToTimeScale();

  private:
    SoundObj* playSound(const SoundInfo& si, float minDelay, SoundTypes soundtype);
};

}  // namespace knot
