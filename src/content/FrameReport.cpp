/*
 * Turns a frame profile into ordered JSON. The whole frame's figures form the top level, and the
 * figures of its parts are nested under their own keys, in the order they are added here.
 */
#include "content/FrameReport.h"

#include <cmath>

namespace knot {

nlohmann::ordered_json FrameMsJson(const FrameProfile& profile) {
    auto figures = [&](FrameProfile::Part part) {
        const FrameProfile::Figures f = profile.Of(part);
        // Rounds to three decimals, so 1.23456 is written as 1.235.
        auto ms = [](double v) { return std::round(v * 1000) / 1000; };
        nlohmann::ordered_json j;
        j["p50"] = ms(f.p50);
        j["p99"] = ms(f.p99);
        j["max"] = ms(f.max);
        return j;
    };
    using Part = FrameProfile::Part;
    nlohmann::ordered_json j = figures(Part::Frame);
    j["frames"] = profile.frames();
    j["update"] = figures(Part::Update);
    nlohmann::ordered_json render = figures(Part::Render);
    render["drawList"] = figures(Part::DrawList);
    render["backend"] = figures(Part::Backend);
    j["render"] = render;
    j["game"] = figures(Part::Game);
    return j;
}

}  // namespace knot
