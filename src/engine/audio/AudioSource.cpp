/*
 * Records play, stop and seek requests as flags and a position; the audio system acts on them at
 * its next sync, so several calls in one frame come down to their net effect.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

namespace knot {

AudioSource::~AudioSource() {
    if (AudioSystem* system = AudioSystem::TryGet()) system->Unregister(this);
}

void AudioSource::Awake() {
    AudioSystem::Get().Register(this);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Play() {
    // An inactive object stays silent: deactivation is how the game stops sounds.
    if (!clip || clip->samples() == 0 || !isActiveAndEnabled()) return;
    AudioSystem::Get().Register(this);
    if (playing_) position_ = 0;  // starting again means from the top
    // The sync handles the stop before the start, so a restart drops the old voice and gets a new
    // one.
    if (voice_) stopPending_ = true;
    startPending_ = true;
    seekPending_ = false;
    playing_ = true;
}

void AudioSource::Stop() {
    if (voice_) stopPending_ = true;
    startPending_ = false;
    seekPending_ = false;
    playing_ = false;
    position_ = 0;
}

float AudioSource::time() const {
    if (!clip) return 0;
    return static_cast<float>(position_ / clip->frequency());
}

void AudioSource::SetTime(float seconds) {
    if (!clip || clip->samples() == 0 || !std::isfinite(seconds)) return;
    AudioSystem::Get().Register(this);
    // The last frame is the limit: on a one-second clip of 48000 samples, 3 s lands on 47999.
    position_ = std::clamp(static_cast<double>(seconds) * clip->frequency(), 0.0,
                           static_cast<double>(clip->samples() - 1));
    // A start still pending takes position_ itself; only a running voice needs a seek.
    if (voice_ && !startPending_) seekPending_ = true;
}

}  // namespace knot
