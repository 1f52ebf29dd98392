#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioRenderer.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Engine.h"

namespace knot {

class AudioSource;

// The engine's audio: one mixer, the sources, and where the mix goes. With a
// window the mix plays on an SDL audio device whose callback renders it;
// headless (or when no device opens, or while capturing to a file) the game
// thread renders each frame's share of samples itself at the end of the
// frame, which keeps a run repeatable and lets tests read the mix.
//
// Sources and the mixer belong to the game thread. Once a frame (EndFrame)
// the system copies what changed to the renderer under one lock and reads
// back which voices ended; the callback takes the same lock only to render.
class AudioSystem : public EngineSystem {
  public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = AudioRenderer::kChannels;

    // The current engine's audio system, added to it on first use.
    static AudioSystem& Get();
    // Null when the current engine has none yet (or is shutting it down).
    static AudioSystem* TryGet() { return instance_; }

    explicit AudioSystem(bool openDevice);
    ~AudioSystem() override;

    AudioMixer& mixer() { return mixer_; }
    int sampleRate() const { return renderer_.sampleRate(); }
    bool hasDevice() const { return device_ != 0; }

    // Every block of the mix rendered on the game thread, as interleaved
    // stereo frames; tests read the mix through it. One tap at a time; an
    // empty function removes it.
    using Tap = std::function<void(const float* frames, int count)>;
    void SetTap(Tap tap) { tap_ = std::move(tap); }

    // Records the mix into a 16-bit stereo WAV file from now until
    // StopCapture or the end of the engine. A device that is open is closed:
    // the game thread renders the mix while it records. False (logged) when
    // the file cannot be created.
    bool StartCapture(const std::filesystem::path& wav);
    bool StopCapture();
    bool capturing() const { return capture_.isOpen(); }

    int playingVoices() const;

    void EndFrame() override;
    // Under a full-screen advert the mix is silent and every voice holds its
    // place, to go on where it stopped.
    void Suspended(bool suspended) override;
    bool paused() const;

    // Internal: sources join on first use and leave when they are destroyed.
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);

  private:
    static void DeviceCallback(void* user, std::uint8_t* stream, int bytes);
    void OpenDevice();
    void CloseDevice();
    void Sync();
    void Push();      // under the lock: source changes to the renderer
    void ReadBack();  // under the lock: ended voices and positions to the sources
    void RenderOffline(double seconds);

    static inline AudioSystem* instance_ = nullptr;

    AudioMixer mixer_;
    AudioRenderer renderer_;
    mutable std::mutex lock_;   // guards renderer_ between the game thread and the callback
    std::uint32_t device_ = 0;  // SDL_AudioDeviceID
    bool sdlAudioInit_ = false;
    std::vector<AudioSource*> sources_;
    std::uint64_t nextVoice_ = 1;
    std::vector<AudioClipPtr> released_;
    std::vector<float> block_;
    bool paused_ = false;       // guarded by lock_: the callback reads it
    double pendingFrames_ = 0;  // fraction of an output frame carried to the next game frame
    Tap tap_;
    WavWriter capture_;
};

}  // namespace knot
