#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace knot {

// The main thread's CPU time of each frame and its parts, as the game
// measures itself for `--report` and `knot-levels profile`.
struct FrameTimes {
    double update = 0;    // input, fixed steps with physics, Update, LateUpdate, sequences
    double drawList = 0;  // the frame's draw list
    double backend = 0;   // the backend presenting it (or rasterising it in software)
    double frame = 0;     // the whole frame
};

// Keeps every frame's times from a start time on (long runs keep an even
// sample of them, so memory stays bounded) and answers percentiles.
class FrameProfile {
  public:
    struct Figures {
        double p50 = 0, p99 = 0, max = 0;  // milliseconds
    };
    enum class Part { Frame, Update, Render, DrawList, Backend, Game };

    void Add(const FrameTimes& t);
    void Clear();
    std::int64_t frames() const { return seen_; }
    Figures Of(Part part) const;

    // CPU seconds the calling thread has run.
    static double ThreadSeconds();
    // Kilobytes of the most memory the process has held at once.
    static long PeakRssKB();

  private:
    static constexpr std::size_t kKept = 1 << 16;
    static float Value(const FrameTimes& t, Part part);
    std::vector<FrameTimes> kept_;
    FrameTimes max_;  // exact, per part; game and render need their own
    double maxRender_ = 0, maxGame_ = 0;
    std::int64_t seen_ = 0;
    std::uint64_t random_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace knot
