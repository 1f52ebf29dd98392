#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

namespace knot {
namespace {

// About 21 ms at 48 kHz: short enough that a tap's sound follows the tap,
// long enough that a busy phone does not starve the device.
constexpr int kDeviceFrames = 1024;
// A frame of real time longer than this (a debugger stop) renders no more:
// the sounds it would have finished are cut short rather than mixed for minutes.
constexpr double kMaxOfflineSeconds = 0.25;

}  // namespace

AudioSystem& AudioSystem::Get() {
    if (instance_) return *instance_;
    Engine& engine = Engine::Current();
    return engine.AddSystem(std::make_unique<AudioSystem>(!Application::isHeadless()));
}

AudioSystem::AudioSystem(bool openDevice) : renderer_(kSampleRate) {
    instance_ = this;
    sources_.reserve(128);
    if (openDevice) OpenDevice();
}

AudioSystem::~AudioSystem() {
    CloseDevice();
    StopCapture();
    for (AudioSource* s : sources_)
        s->systemIndex_ = -1;
    if (instance_ == this) instance_ = nullptr;
}

void AudioSystem::OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("audio: no sound (SDL audio: ", SDL_GetError(), ")");
        return;
    }
    sdlAudioInit_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = kDeviceFrames;
    want.callback = &AudioSystem::DeviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No "allow" flags: SDL converts our 48 kHz float stereo to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::Warning("audio: no sound (cannot open an audio device: ", SDL_GetError(), ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioInit_ = false;
        return;
    }
    Log::Info("audio: ", SDL_GetCurrentAudioDriver(), " device at ", kSampleRate, " Hz");
    SDL_PauseAudioDevice(device_, 0);
}

void AudioSystem::CloseDevice() {
    if (device_) {
        SDL_CloseAudioDevice(device_);  // returns once the callback has finished
        device_ = 0;
    }
    if (sdlAudioInit_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioInit_ = false;
    }
}

void AudioSystem::DeviceCallback(void* user, std::uint8_t* stream, int bytes) {
    auto* self = static_cast<AudioSystem*>(user);
    const int frames = bytes / static_cast<int>(sizeof(float) * kChannels);
    std::lock_guard guard(self->lock_);
    if (self->paused_) {
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
        return;
    }
    self->renderer_.Render(reinterpret_cast<float*>(stream), frames);
}

void AudioSystem::Suspended(bool suspended) {
    std::lock_guard guard(lock_);
    paused_ = suspended;
}

bool AudioSystem::paused() const {
    std::lock_guard guard(lock_);
    return paused_;
}

void AudioSystem::Register(AudioSource* source) {
    if (source->systemIndex_ >= 0) return;
    source->systemIndex_ = static_cast<int>(sources_.size());
    sources_.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
    const int index = source->systemIndex_;
    if (index < 0) return;
    if (source->voice_) {
        std::lock_guard guard(lock_);
        renderer_.Stop(source->voice_);
    }
    sources_[index] = sources_.back();
    sources_[index]->systemIndex_ = index;
    sources_.pop_back();
    source->systemIndex_ = -1;
    source->voice_ = 0;
}

bool AudioSystem::StartCapture(const std::filesystem::path& wav) {
    StopCapture();
    if (!capture_.Open(wav, kSampleRate, kChannels)) {
        Log::Error("audio: ", capture_.error());
        return false;
    }
    if (device_) {
        Log::Info("audio: recording to ", wav.string(), "; the device is closed while recording");
        CloseDevice();
    }
    return true;
}

bool AudioSystem::StopCapture() {
    if (!capture_.isOpen()) return true;
    const std::uint64_t frames = capture_.framesWritten();
    if (!capture_.Close()) {
        Log::Error("audio: ", capture_.error());
        return false;
    }
    Log::Info("audio: recorded ", static_cast<double>(frames) / kSampleRate, " s");
    return true;
}

int AudioSystem::playingVoices() const {
    std::lock_guard guard(lock_);
    return renderer_.voiceCount();
}

void AudioSystem::EndFrame() {
    Sync();
    if (!device_) RenderOffline(Time::unscaledDeltaTime);
}

void AudioSystem::Sync() {
    {
        std::lock_guard guard(lock_);
        Push();
    }
    released_.clear();  // the last references to clips nobody plays go here, outside the lock
}

void AudioSystem::Push() {
    for (AudioSource* s : sources_) {
        if (s->stopPending_) {
            renderer_.Stop(s->voice_);
            s->voice_ = 0;
            s->stopPending_ = false;
        }
        if (!s->playing_ && !s->startPending_) continue;
        const AudioClip* clip = s->clip.get();
        // A source whose clip is taken away or swapped while it plays stops:
        // the voice would otherwise go on with the old sound at the new one's rate.
        if (!clip || (s->voice_ && !s->startPending_ && clip != s->voiceClip_)) {
            if (s->voice_) renderer_.Stop(s->voice_);
            s->voice_ = 0;
            s->position_ = 0;
            s->playing_ = s->startPending_ = s->seekPending_ = false;
            continue;
        }
        const AudioMixerGroup* group = s->outputAudioMixerGroup.get();
        const float volume = std::isfinite(s->volume) ? std::clamp(s->volume, 0.0f, 1.0f) : 0.0f;
        const float pitch = std::isfinite(s->pitch) ? std::clamp(s->pitch, 0.0f, 3.0f) : 0.0f;
        const float gain = s->mute ? 0.0f : volume * mixer_.EffectiveGain(group);
        const double rate = static_cast<double>(clip->frequency()) / renderer_.sampleRate() * pitch *
                            mixer_.EffectivePitch(group);
        if (s->startPending_) {
            s->voice_ = nextVoice_++;
            renderer_.Start(s->voice_, s->clip, s->position_, gain, rate, s->loop);
            s->voiceClip_ = clip;
            s->startPending_ = false;
            s->seekPending_ = false;
        } else {
            if (s->seekPending_) renderer_.Seek(s->voice_, s->position_);
            s->seekPending_ = false;
            renderer_.Set(s->voice_, gain, rate, s->loop);
        }
    }
    // With a device the callback has moved the voices since the last frame;
    // offline, the next render will, and the state is read after it.
    if (device_) ReadBack();
}

void AudioSystem::ReadBack() {
    for (AudioSource* s : sources_)
        if (s->voice_) {
            if (auto pos = renderer_.Position(s->voice_)) {
                s->position_ = *pos;
            } else {
                s->voice_ = 0;
                s->playing_ = false;
                s->position_ = 0;
            }
        }
    renderer_.Collect(released_);
}

void AudioSystem::RenderOffline(double seconds) {
    pendingFrames_ += std::min(std::max(seconds, 0.0), kMaxOfflineSeconds) * renderer_.sampleRate();
    const int frames = static_cast<int>(pendingFrames_);
    pendingFrames_ -= frames;
    if (frames > 0) {
        const bool heard = tap_ || capture_.isOpen();
        if (heard) block_.resize(static_cast<std::size_t>(frames) * kChannels);
        {
            std::lock_guard guard(lock_);
            if (paused_)
                std::fill(block_.begin(), block_.end(), 0.0f);  // a recording keeps the silence
            else if (heard)
                renderer_.Render(block_.data(), frames);
            else
                renderer_.Advance(frames);
            ReadBack();
        }
        if (tap_) tap_(block_.data(), frames);
        if (capture_.isOpen() && !capture_.Write(block_.data(), block_.size())) {
            Log::Error("audio: ", capture_.error(), "; recording stopped");
            capture_.Close();
        }
    }
    released_.clear();
}

}  // namespace knot
