#pragma once
#include <filesystem>

namespace knot {

// `--audio-out FILE.wav`: records everything the game plays, as the player
// would hear it, into a 16-bit stereo 48 kHz WAV file. Call it once the
// engine exists; the recording ends with the engine (or FinishAudioCapture).
// While recording, the mix is rendered frame by frame on the game thread and
// not sent to a device. False when the file cannot be created (logged).
bool EnableAudioCapture(const std::filesystem::path& wav);
// Writes the file's final header; true when everything recorded reached the file.
bool FinishAudioCapture();

}  // namespace knot
