/*
 * Starts and ends the audio capture; finishing when there is no audio system counts as success.
 */
#include "content/AudioOut.h"

#include "engine/audio/AudioSystem.h"

namespace knot {

bool EnableAudioCapture(const std::filesystem::path& wav) {
    return AudioSystem::Get().StartCapture(wav);
}

bool FinishAudioCapture() {
    AudioSystem* system = AudioSystem::TryGet();
    return !system || system->StopCapture();
}

}  // namespace knot
