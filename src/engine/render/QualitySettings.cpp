/*
 * Keeps one fixed table of quality levels, lowest first, and a current index into it that setting
 * clamps and resetting moves to the last entry, so that looking up the current level stays in
 * range.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace knot {
namespace {
StaticReset resetQuality([] { QualitySettings::Reset(); });
}  // namespace

const std::vector<QualitySettings::Level>& QualitySettings::levels() {
    static const std::vector<Level> kLevels = {
        {"Low", 0.35f, 1.0f, 1},
        {"Medium", 0.65f, 0.5f, 2},
        {"High", 1.0f, 0.25f, 4},
    };
    return kLevels;
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (const Level& l : levels())
        out.push_back(l.name);
    return out;
}

void QualitySettings::SetQualityLevel(int index) {
    int last = static_cast<int>(levels().size()) - 1;
    if (index < 0 || index > last) {
        Log::Warning("quality level ", index, " does not exist; using ", std::clamp(index, 0, last));
        index = std::clamp(index, 0, last);
    }
    current_ = index;
}

int QualitySettings::IndexOf(std::string_view name) {
    const auto& l = levels();
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i].name == name) return static_cast<int>(i);
    return -1;
}

int QualitySettings::ScaleCount(int count) {
    if (count <= 0) return 0;
    // At Low, 20 becomes 7; a count of 1 would round from 0.35 to 0, so the floor of one keeps a
    // small burst from vanishing.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(count) * current().particleFactor)));
}

void QualitySettings::Reset() {
    // With three levels this is 2, the value `current_` also starts with; keep the two in step
    // when the table grows.
    current_ = static_cast<int>(levels().size()) - 1;
}

}  // namespace knot
