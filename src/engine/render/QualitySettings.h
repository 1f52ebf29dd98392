#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace knot {

// Named graphics quality levels, lowest first. A level scales how many
// particles systems emit and how finely curves and smoothed lines are cut.
class QualitySettings {
  public:
    struct Level {
        std::string name;
        float particleFactor;  // multiplies emission rates and bursts
        float curveTolerance;  // pixels of flattening error on circles and caps
        int lineSubdivisions;  // extra points per segment of a smoothed line
    };

    static const std::vector<Level>& levels();
    static std::vector<std::string> names();
    static int GetQualityLevel() { return current_; }
    // Out-of-range levels are clamped, with a warning.
    static void SetQualityLevel(int index);
    // -1 when no level has the name.
    static int IndexOf(std::string_view name);
    static const Level& current() { return levels()[static_cast<std::size_t>(current_)]; }

    // A burst of `count` at this level: at least one when any was asked.
    static int ScaleCount(int count);

    static void Reset();

  private:
    static inline int current_ = 2;
};

}  // namespace knot
