/*
 * Collects per-frame CPU times in a bounded sample and turns them into median, 99th percentile and
 * maximum figures in milliseconds. Add feeds both the sample and the running maxima, so Of takes
 * its percentiles from the kept frames while its maximum covers every frame seen since the last
 * Clear. Two static helpers read the thread's CPU clock and the process's peak memory from the
 * system.
 */
#include "engine/core/FrameProfile.h"

#include <sys/resource.h>
#include <algorithm>
#include <ctime>

namespace knot {

float FrameProfile::Value(const FrameTimes& t, Part part) {
    switch (part) {
        case Part::Frame:
            return static_cast<float>(t.frame);
        case Part::Update:
            return static_cast<float>(t.update);
        case Part::Render:
            return static_cast<float>(t.drawList + t.backend);
        case Part::DrawList:
            return static_cast<float>(t.drawList);
        case Part::Backend:
            return static_cast<float>(t.backend);
        case Part::Game:
            return static_cast<float>(t.update + t.drawList);
    }
    return 0;
}

void FrameProfile::Add(const FrameTimes& t) {
    ++seen_;
    max_.frame = std::max(max_.frame, t.frame);
    max_.update = std::max(max_.update, t.update);
    max_.drawList = std::max(max_.drawList, t.drawList);
    max_.backend = std::max(max_.backend, t.backend);
    // Sums need their own maximum because their parts may peak in different frames: 2 + 6 ms and
    // then 5 + 1 ms peak at 8, not at 5 + 6.
    maxRender_ = std::max(maxRender_, t.drawList + t.backend);
    maxGame_ = std::max(maxGame_, t.update + t.drawList);
    if (kept_.size() < kKept) {
        kept_.push_back(t);
        return;
    }
    // Past the first hour or so, each frame replaces a random kept one with
    // the odds that keep the sample even over the whole run.
    random_ = random_ * 6364136223846793005ull + 1442695040888963407ull;
    // The shift drops the generator's low bits, which repeat in short cycles. seen_ already counts
    // this frame, so at 131072 frames seen a slot below 65536 comes up about half the time.
    const std::uint64_t slot = (random_ >> 11) % static_cast<std::uint64_t>(seen_);
    if (slot < kKept) kept_[slot] = t;
}

void FrameProfile::Clear() {
    *this = FrameProfile();
}

FrameProfile::Figures FrameProfile::Of(Part part) const {
    Figures f;
    if (kept_.empty()) return f;
    std::vector<float> v;
    v.reserve(kept_.size());
    for (const FrameTimes& t : kept_)
        v.push_back(Value(t, part));
    // Nearest rank: a figure that some frame really took.
    auto rank = [&](double q) {
        // Adding 0.5 rounds to the nearest index: 101 values at 0.99 give 99.5, so index 99. An
        // empty v would wrap size() - 1, hence the early return above.
        const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
        return static_cast<double>(v[k]) * 1000;
    };
    f.p50 = rank(0.5);
    f.p99 = rank(0.99);
    switch (part) {
        case Part::Frame:
            f.max = max_.frame;
            break;
        case Part::Update:
            f.max = max_.update;
            break;
        case Part::Render:
            f.max = maxRender_;
            break;
        case Part::DrawList:
            f.max = max_.drawList;
            break;
        case Part::Backend:
            f.max = max_.backend;
            break;
        case Part::Game:
            f.max = maxGame_;
            break;
    }
    // The maxima are held in seconds, while rank has already scaled its results.
    f.max *= 1000;
    return f;
}

double FrameProfile::ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long FrameProfile::PeakRssKB() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
#ifdef __APPLE__
    return usage.ru_maxrss / 1024;  // bytes there
#else
    return usage.ru_maxrss;  // kilobytes
#endif
}

}  // namespace knot
