#include "audio/SoundObj.h"

#include "audio/SoundObjPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"

namespace knot {
namespace {
StaticReset resetLevelLoaded([] { SoundObj::levelLoaded = nullptr; });
}

SoundObj* SoundObj::CreateEmitter() {
    auto* go = GameObject::Create("SoundObj");
    auto* source = go->AddComponent<AudioSource>();
    source->playOnAwake = true;
    auto* s = go->AddComponent<SoundObj>();
    s->audiosource = source;
    return s;
}

void SoundObj::Init(const SoundInfo& si) {
    soundInfo = si;
    if (!audiosource) return;
    audiosource->clip = si.Clip;
    audiosource->volume = si.Volume;
    audiosource->loop = si.Loop;
    audiosource->mute = si.Mute;
    audiosource->pitch = si.Pitch;
    audiosource->outputAudioMixerGroup = si.OutputMixer;
}

void SoundObj::Update() {
    AudioSource* source = audiosource.get();
    if (source && soundInfo.OnlyInLevels && levelLoaded && !levelLoaded()) source->Stop();
    // An emitter without a source can never play: it goes back too, or a broken
    // template would leave one more busy emitter behind every request.
    if (!source || !source->isPlaying())
        if (SoundObjPool* pool = SoundObjPool::Instance.get()) pool->Push(this);
}

}  // namespace knot
