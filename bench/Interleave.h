// Engine-against-raw timing that a busy machine cannot tilt: both sides step
// the same scene in turns of a few steps (each side first in every other
// turn), timed by the thread's CPU clock, so each side's time is taken under
// the load the other saw. A pair is one whole run of the scenes on both
// sides; its ratio is the engine's time over the raw one. The figure is the
// median over the pairs, with the spread around it.
#pragma once
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace interleave {

inline double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One side of a scene: steps `count` times.
using Stepper = std::function<void(int count)>;

struct PairTimes {
    double a = 0, b = 0;  // seconds of stepping, engine and raw
    double ratio() const { return b > 0 ? a / b : 0; }
};

// Steps both sides `steps` times in turns of `turn` steps; adds their CPU seconds to `out`.
inline void StepSideBySide(const Stepper& a, const Stepper& b, int steps, int turn, PairTimes& out) {
    for (int done = 0, k = 0; done < steps; done += turn, ++k) {
        const int n = std::min(turn, steps - done);
        auto time = [n](const Stepper& s) {
            const double start = ThreadSeconds();
            s(n);
            return ThreadSeconds() - start;
        };
        if (k % 2 == 0) {
            out.a += time(a);
            out.b += time(b);
        } else {
            out.b += time(b);
            out.a += time(a);
        }
    }
}

struct Summary {
    int pairs = 0;
    double median = 0, low = 0, high = 0;  // of the per-pair ratios
    double q1 = 0, q3 = 0;                 // the middle half of them
    double aSeconds = 0, bSeconds = 0;     // medians of each side's time per pair
};

inline double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const auto i = static_cast<std::size_t>(at);
    const double f = at - static_cast<double>(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

inline Summary Summarise(const std::vector<PairTimes>& pairs) {
    Summary s;
    std::vector<double> r, a, b;
    for (const PairTimes& p : pairs) {
        r.push_back(p.ratio());
        a.push_back(p.a);
        b.push_back(p.b);
    }
    s.pairs = static_cast<int>(pairs.size());
    s.median = Quantile(r, 0.5);
    s.q1 = Quantile(r, 0.25);
    s.q3 = Quantile(r, 0.75);
    s.low = Quantile(r, 0);
    s.high = Quantile(r, 1);
    s.aSeconds = Quantile(a, 0.5);
    s.bSeconds = Quantile(b, 0.5);
    return s;
}

inline void Print(const Summary& s, double stepsPerPair, double target) {
    std::printf("(a) engine: %.1f us a step, (b) raw Box2D: %.1f us a step (medians over pairs)\n",
                s.aSeconds * 1e6 / stepsPerPair, s.bSeconds * 1e6 / stepsPerPair);
    std::printf(
        "ratio a/b: median %.3f of %d interleaved pairs; middle half %.3f-%.3f, all %.3f-%.3f "
        "(target <= %.2f)\n",
        s.median, s.pairs, s.q1, s.q3, s.low, s.high, target);
}

}  // namespace interleave
