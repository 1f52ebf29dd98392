#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace knot {

// Streams 16-bit PCM to a RIFF/WAVE file. The header's sizes are written on
// Close (and by the destructor), so an open file grows without buffering the
// whole recording.
class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False (with `error()` saying why) when the file cannot be created.
    bool Open(const std::filesystem::path& path, int sampleRate, int channels);
    // Interleaved floats in [-1, 1]; louder samples are clipped.
    bool Write(const float* samples, std::size_t count);
    bool Close();

    bool isOpen() const { return file_ != nullptr; }
    std::uint64_t framesWritten() const { return samples_ / static_cast<std::uint64_t>(channels_); }
    const std::string& error() const { return error_; }

  private:
    bool WriteHeader(std::uint32_t dataBytes);

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    int sampleRate_ = 0;
    int channels_ = 1;
    std::uint64_t samples_ = 0;
    std::string error_;
};

}  // namespace knot
