#pragma once
#include <cstdint>

namespace knot {

// The engine's clocks. Game time advances by the real frame time times
// `timeScale` and stops while it is 0; unscaled time is real time of the
// frames run; real time since start-up also runs while the app sits in the
// background. Clocks are doubles: at a time scale of 0.0001 the fixed step is
// 2e-6 s of game time, below what a float resolves after a few minutes.
// Public fields, reset by every new Engine; game code sets `timeScale`,
// `fixedDeltaTime`, `targetFrameRate` and `runInBackground`.
struct Time {
    static inline double timeScale = 1.0;
    static inline double fixedDeltaTime = 0.02;
    // Caps one frame's game-time advance, so a long hitch cannot demand an
    // unbounded burst of physics steps.
    static inline double maximumDeltaTime = 1.0 / 3.0;

    static inline double deltaTime = 0;  // game seconds of this frame (fixed step length inside FixedUpdate)
    static inline double unscaledDeltaTime = 0;  // real seconds of this frame
    static inline double time = 0;               // game time (fixed-step time inside FixedUpdate)
    static inline double unscaledTime = 0;
    static inline double realtimeSinceStartup = 0;
    static inline double fixedTime = 0;  // game time at the last fixed step
    static inline std::int64_t frameCount = 0;
    static inline bool inFixedTimeStep = false;

    static inline int targetFrameRate = 60;
    static inline bool runInBackground = false;

    static void Reset();

    // Whether a clock reading `now` in a frame of `frame` seconds (on that
    // clock) has reached `end`: a thousandth of a frame short counts. Sums of
    // frame times round differently from different starting readings, so a
    // wait of whole frames would otherwise end a frame early or late
    // depending on when it began (a level entered later than another).
    static bool Reached(double now, double end, double frame) { return now >= end - frame * 1e-3; }
};

}  // namespace knot
