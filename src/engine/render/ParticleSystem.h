#pragma once
#include <vector>

#include "engine/render/Renderer.h"

namespace knot {

// A value drawn uniformly between two bounds each time it is used.
struct Range {
    float min = 0, max = 0;
    constexpr Range() = default;
    constexpr Range(float v) : min(v), max(v) {}  // NOLINT: a constant reads as a plain number
    constexpr Range(float lo, float hi) : min(lo), max(hi) {}
    float Pick() const;
};

// `count` particles at `time` seconds into each cycle of the system.
struct Burst {
    float time = 0;
    int count = 0;
};

// Round particles flung from the object's position in a cone around its up
// direction turned by `shapeRotation`. Runs on game time, so slow motion
// slows it too, unless `useUnscaledTime` is set (a tutorial trail that must
// keep moving while the game is nearly frozen). Emission counts follow the
// quality level.
class ParticleSystem : public Renderer {
  public:
    // Main.
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;  // starts playing each time the object is activated
    Range startLifetime{5};
    Range startSpeed{5};
    Range startSize{1};
    Color startColor = Color::White();
    Color startColorMax = Color::White();  // colours are picked between the two
    float gravityModifier = 0;
    int maxParticles = 1000;
    bool worldSpace = true;  // else particles move with the object
    // Starts as if it had already played for `duration` seconds (rain that is
    // already falling when the level appears).
    bool prewarm = false;
    bool useUnscaledTime = false;
    // Emission.
    float emissionRate = 10;  // particles per second while playing
    std::vector<Burst> bursts;
    // Shape.
    float shapeAngle = 25;    // half the cone's opening, degrees
    float shapeRadius = 0;    // particles start this far from the centre, along their direction
    float shapeRotation = 0;  // degrees about z, added to the object's rotation
    // Particles start spread along an edge this wide (object units), across
    // the cone's middle direction; 0 is a point.
    float shapeWidth = 0;
    // Over the lifetime.
    float endSizeFactor = 1;
    float endAlphaFactor = 1;
    // Renderer: above 0, each particle is drawn as a streak reaching back
    // along its velocity by this many seconds of travel (rain).
    float velocityStretch = 0;

    void Play();
    // Emission stops; live particles play out unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Emits now, exactly `count` (not scaled by quality), up to maxParticles.
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float systemTime() const { return time_; }

    void OnEnable() override;
    // A deactivated system stops and forgets its particles; activated again, it starts over.
    void OnDisable() override;
    void Update() override;
    Bounds bounds() const override;
    void Draw(RenderContext& ctx) override;

  private:
    struct Particle {
        Vec2 position, velocity;
        float age, lifetime, size;
        Color color;
    };
    void Advance(float dt);

    std::vector<Particle> particles_;
    std::vector<Vec2> circle_;
    float time_ = 0;
    float emitDebt_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
};

}  // namespace knot
