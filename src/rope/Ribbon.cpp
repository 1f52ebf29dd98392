/*
 * Draws a line whose points follow a chain of spring joints, and sets its end colours from text
 * codes. Start gives the line one point per joint, and LateUpdate moves those points after the
 * frame's updates. A bad colour code leaves the line as it was.
 */
#include "rope/Ribbon.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/LineRenderer.h"

namespace knot {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Takes exactly nine characters, '#' and four pairs of hex digits in either case. Alpha is
// required, so a seven-character #RRGGBB is refused.
std::optional<Color> Ribbon::ParseHtmlColor(std::string_view code) {
    if (code.size() != 9 || code[0] != '#') return std::nullopt;
    float channel[4];
    for (int i = 0; i < 4; ++i) {
        // Pair i sits at positions 1 + 2i and 2 + 2i. For example, \"80\" gives 8 * 16 + 0 = 128,
        // and 128 / 255 is about 0.5.
        int hi = HexDigit(code[1 + 2 * i]), lo = HexDigit(code[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channel[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channel[0], channel[1], channel[2], channel[3]};
}

void Ribbon::SetStartColor(std::string_view code) {
    auto c = ParseHtmlColor(code);
    if (!c) {
        Log::Error("Ribbon on '", name(), "': colour '", code, "' is not #RRGGBBAA");
        return;
    }
    if (LineRenderer* l = linerenderer_.get()) l->startColor = *c;
}

void Ribbon::SetEndColor(std::string_view code) {
    auto c = ParseHtmlColor(code);
    if (!c) {
        Log::Error("Ribbon on '", name(), "': colour '", code, "' is not #RRGGBBAA");
        return;
    }
    if (LineRenderer* l = linerenderer_.get()) l->endColor = *c;
}

void Ribbon::Start() {
    if (LineRenderer* l = linerenderer_.get()) l->SetPositionCount(static_cast<int>(joints.size()));
}

void Ribbon::LateUpdate() {
    LineRenderer* l = linerenderer_.get();
    if (!l || joints.empty()) return;
    // If joints changed size after Start, the indices below would no longer fit the line, so
    // nothing is drawn until the counts agree.
    if (l->positionCount() != static_cast<int>(joints.size())) return;
    // Point 0 is the place the first joint is tied to, not the joint's own position. The anchor is
    // local to the connected body; without a body it is already a world point.
    if (SpringJoint2D* first = joints[0].get()) {
        Rigidbody2D* body = first->connectedBody();
        Vec2 a = first->connectedAnchor();
        l->SetPosition(0, body ? body->transform().TransformPoint(Vec3(a)) : Vec3(a));
    }
    // A joint that is gone leaves its point where it last was, and the later points keep their
    // indices.
    for (std::size_t k = 1; k < joints.size(); ++k)
        if (SpringJoint2D* j = joints[k].get())
            l->SetPosition(static_cast<int>(k), j->transform().position());
}

}  // namespace knot
