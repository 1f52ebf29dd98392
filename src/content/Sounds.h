#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace knot {

class AudioMixer;
class AudioSource;
class GameObject;
class SoundManager;

// The game's sounds, synthesised once per process (the first call pays,
// about a tenth of a second) and shared read-only after that.
struct GameSounds {
    AudioClipPtr impaleHuman, impaleObject, sharp, jointSeparate;
    AudioClipPtr ropeConnectStart, ropeConnectEnd, ropeCanceled, ropeCut;
    AudioClipPtr win, failStamp, buyMission;
    AudioClipPtr coinCount;  // loops while a counter counts up
    AudioClipPtr buttonClick1, buttonClick2, buttonClick3, buttonBack;
    AudioClipPtr objectImpact, ragdollPartBoyImpact, ragdollPartGirlImpact;
    AudioClipPtr boyScream, girlScream;  // the falling opening of level 1
    AudioClipPtr fireBall, fireBallImpact, stickingToGlue;
    AudioClipPtr menuMusic;  // loops seamlessly

    std::vector<std::pair<std::string, AudioClipPtr>> All() const;
};
const GameSounds& GetGameSounds();

// Master ("MasterVol") → Music ("MusicVol"), SFX ("SFXVol") and the
// time-scaled effects SFXTS ("SFXTSVol", "SFXTSPitch"). Does nothing to a
// mixer that already has them.
void BuildGameMixer(AudioMixer& mixer);

// In the scene being built: the sound manager with all its slots, the
// emitter pool, and the quiet music loop (softer still while a level is loaded). Sounds of the level's
// physics go through the time-scaled group, so they slow down with the game; drawing, buttons and jingles do
// not.
SoundManager* BuildSoundObjects();

// The ticking loop of a counter that counts up (coins, tips), as an idle
// source on `holder` for a TextBoxLerpValue to start and stop.
AudioSource* AddCountingSound(GameObject& holder);

}  // namespace knot
