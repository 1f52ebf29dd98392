/*
 * Writes a 44-byte header with a data size of zero, appends samples as 16-bit PCM behind it, and
 * rewrites the header with the real size on closing. samples_ counts single values across the
 * channels, not frames, and that size is worked out from it. A failure leaves its text in error_,
 * which the next Open clears.
 */
#include "engine/audio/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace knot {
namespace {

// Low byte first whatever the host's byte order; the caller's pointer moves on past the value.
void Put16(std::uint8_t*& p, std::uint16_t v) {
    *p++ = static_cast<std::uint8_t>(v);
    *p++ = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t*& p, std::uint32_t v) {
    Put16(p, static_cast<std::uint16_t>(v));
    Put16(p, static_cast<std::uint16_t>(v >> 16));
}

// A RIFF chunk size is 32 bits; stop taking samples before it wraps.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

}  // namespace

WavWriter::~WavWriter() {
    Close();
}

bool WavWriter::Open(const std::filesystem::path& path, int sampleRate, int channels) {
    Close();
    error_.clear();
    path_ = path;
    sampleRate_ = sampleRate;
    channels_ = channels;
    samples_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error_ = "cannot create " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!WriteHeader(0)) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

bool WavWriter::WriteHeader(std::uint32_t dataBytes) {
    std::uint8_t h[44];
    std::uint8_t* p = h;
    std::memcpy(p, "RIFF", 4);
    p += 4;
    // Counts all that follows these first 8 bytes: the other 36 of the header plus the data.
    Put32(p, 36 + dataBytes);
    std::memcpy(p, "WAVEfmt ", 8);
    p += 8;
    Put32(p, 16);
    Put16(p, 1);  // PCM
    Put16(p, static_cast<std::uint16_t>(channels_));
    Put32(p, static_cast<std::uint32_t>(sampleRate_));
    // Bytes per second: 48000 Hz stereo gives 48000 * 2 * 2 = 192000.
    Put32(p, static_cast<std::uint32_t>(sampleRate_ * channels_ * 2));
    Put16(p, static_cast<std::uint16_t>(channels_ * 2));
    Put16(p, 16);
    std::memcpy(p, "data", 4);
    p += 4;
    Put32(p, dataBytes);
    // On Close this goes back from the end of the data and overwrites the first header in place.
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
        error_ = "cannot write the header of " + path_.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool WavWriter::Write(const float* samples, std::size_t count) {
    if (!file_) return false;
    // A block that does not fit is refused whole, so the sizes in the header stay within 32 bits.
    if ((samples_ + count) * 2 > kMaxDataBytes) {
        if (error_.empty()) error_ = path_.string() + " is full (4 GiB); later audio is not recorded";
        return false;
    }
    std::vector<std::uint8_t> bytes(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // NaN passes through clamp, so it is turned into silence first. Scaling by 32767 keeps
        // both ends in range: -1.0 gives -32767.
        float s = std::isnan(samples[i]) ? 0.0f : std::clamp(samples[i], -1.0f, 1.0f);
        auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
        bytes[2 * i] = static_cast<std::uint8_t>(v);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        error_ = "cannot write " + path_.string() + ": " + std::strerror(errno);
        return false;
    }
    samples_ += count;
    return true;
}

bool WavWriter::Close() {
    // With no file open, the result tells whether an earlier failure is still recorded.
    if (!file_) return error_.empty();
    bool ok = WriteHeader(static_cast<std::uint32_t>(samples_ * 2));
    if (std::fclose(file_) != 0 && ok) {
        error_ = "cannot finish " + path_.string() + ": " + std::strerror(errno);
        ok = false;
    }
    file_ = nullptr;
    return ok;
}

}  // namespace knot
