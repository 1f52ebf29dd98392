/*
 * Scrolls a content box behind a view by changing the content's anchoredPosition. Drag handlers
 * place it relative to where the drag began, while LateUpdate glides or springs it back after
 * release and samples its speed during a drag. Both ask Offset, which measures through Bounds, how
 * far the content has left an edge uncovered, and both move it through SetContentPosition, which
 * applies the move and raises onValueChanged.
 */
#include "engine/gui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gui/RectTransform.h"

namespace knot {
namespace {

// Squeezes an overshoot so that it approaches the view's size without reaching it, keeping the
// sign. Pulling 100 past the end of a 200 view shows (1 - 1 / 1.275) * 200, about 43.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    float sign = overStretching < 0 ? -1.0f : 1.0f;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

bool ScrollRect::Bounds(Rect& view, Rect& box) {
    RectTransform* v = View();
    RectTransform* c = content.get();
    if (!v || !c) return false;
    Vec3 corners[4];
    // Lays out the content and its ancestors first, so the conversion below uses current
    // Transforms.
    c->GetWorldCorners(corners);
    view = v->rect();
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const Vec3& w : corners) {
        Vec3 p = v->transform().InverseTransformPoint(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    box = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    // Content smaller than the view counts as view-sized around its pivot,
    // so a short list rests at its pivot's side instead of shaking.
    Vec2 pivot = c->pivot;
    if (box.width < view.width) {
        float excess = view.width - box.width;
        box.x -= excess * pivot.x;
        box.width = view.width;
    }
    if (box.height < view.height) {
        // In a view 300 high, content 100 high with pivot 1 has all 200 missing units added below,
        // which leaves its top edge in place.
        float excess = view.height - box.height;
        box.y -= excess * pivot.y;
        box.height = view.height;
    }
    return true;
}

Vec2 ScrollRect::Offset(Vec2 delta) {
    Rect view, box;
    if (movementType == MovementType::Unrestricted || !Bounds(view, box)) return {};
    // Content-local deltas are view-local here: the content sits in the view.
    Vec2 offset;
    // Gives the signed move that closes a gap: for a view of 0 to 100, content at 10 to 210 needs
    // -10 and content at -120 to 80 needs +20. Bounds has widened small content, so there is no
    // gap at both ends together.
    auto axis = [](float lo, float hi, float vlo, float vhi) {
        if (lo > vlo) return vlo - lo;
        if (hi < vhi) return vhi - hi;
        return 0.0f;
    };
    if (horizontal) offset.x = axis(box.x + delta.x, box.xMax() + delta.x, view.x, view.xMax());
    if (vertical) offset.y = axis(box.y + delta.y, box.yMax() + delta.y, view.y, view.yMax());
    return offset;
}

void ScrollRect::SetContentPosition(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    // An unchanged position raises no event, so content at rest doesn't notify listeners each
    // frame.
    if (p == c->anchoredPosition) return;
    c->anchoredPosition = p;
    c->Apply();
    onValueChanged.Invoke(p);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* v = View();
    if (!v || !content) return;
    // The view's local space takes out the canvas scale, so the content moves in the same units as
    // the pointer.
    Vec3 local = v->transform().InverseTransformPoint(Vec3{e.position.x, e.position.y, 0});
    pointerStart_ = {local.x, local.y};
    contentStart_ = content->anchoredPosition;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* v = View();
    if (!dragging_ || !v || !content) return;
    Vec3 local = v->transform().InverseTransformPoint(Vec3{e.position.x, e.position.y, 0});
    // Measured from the start of the drag instead of the last event, so limiting a step doesn't
    // build up drift from the pointer.
    Vec2 pos = contentStart_ + (Vec2{local.x, local.y} - pointerStart_);
    Vec2 offset = Offset(pos - content->anchoredPosition);
    pos += offset;
    // The full correction has just been added; subtracting the squeezed part lets some overshoot
    // back in. An offset of -100 in a 200 view leaves the content about 43 past its end.
    if (movementType == MovementType::Elastic) {
        Rect view = v->rect();
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, view.height);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = static_cast<float>(Time::unscaledDeltaTime);
    Vec2 offset = Offset({});
    if (!dragging_ && (offset != Vec2{} || velocity != Vec2{})) {
        Vec2 pos = c->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            float& p = axis == 0 ? pos.x : pos.y;
            float& vel = axis == 0 ? velocity.x : velocity.y;
            float off = axis == 0 ? offset.x : offset.y;
            if (movementType == MovementType::Elastic && off != 0) {
                // Spring back over about `elasticity` seconds.
                float k = elasticity > 0 ? std::min(1.0f, dt / elasticity) : 1.0f;
                // With dt 0.02 and elasticity 0.1, k is 0.2, so a gap of 50 closes by 10 this
                // frame.
                p += off * k;
                vel = 0;
                // Adds the remaining share once the gap is under half a unit; shrinking by a
                // fraction alone would only creep towards the end.
                if (std::fabs(off) < 0.5f) p += off * (1 - k);
            } else if (inertia) {
                // Raising to dt makes the slowdown independent of frame rate: at 0.135, a speed of
                // 1000 falls to about 367 after half a second, in one frame or many.
                vel *= std::pow(decelerationRate, dt);
                if (std::fabs(vel) < 1) vel = 0;
                p += vel * dt;
            } else {
                vel = 0;
            }
        }
        // Also brings content back at once when it leaves a gap without any speed, such as after
        // its box shrinks.
        if (movementType == MovementType::Clamped) pos += Offset(pos - c->anchoredPosition);
        SetContentPosition(pos);
    }
    if (dragging_ && inertia && dt > 0) {
        Vec2 now = c->anchoredPosition;
        if (hasPrev_) {
            Vec2 v = (now - prevPosition_) / dt;
            // Blends in a share of the latest speed, 0.16 at dt 0.016, so one uneven frame doesn't
            // decide the glide.
            velocity = Vec2::Lerp(velocity, v, std::min(1.0f, dt * 10));
        }
        prevPosition_ = now;
        hasPrev_ = true;
    } else {
        // Forgets the old position, so the next drag doesn't read the distance between drags as
        // speed.
        hasPrev_ = false;
    }
}

float ScrollRect::verticalNormalizedPosition() {
    Rect view, box;
    if (!Bounds(view, box) || box.height <= view.height) return 0;
    // Scrolled distance over scrollable distance: a view at 0, 100 high, with content from -50,
    // 300 high, gives 50 / 200 = 0.25.
    return std::clamp((view.y - box.y) / (box.height - view.height), 0.0f, 1.0f);
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
    Rect view, box;
    RectTransform* c = content.get();
    if (!c || !Bounds(view, box)) return;
    // The reverse of the getter: at 1 the content's bottom lies a full range below the view's,
    // which brings the two tops level.
    float want = view.y - std::clamp(t, 0.0f, 1.0f) * std::max(0.0f, box.height - view.height);
    Vec2 p = c->anchoredPosition;
    p.y += want - box.y;
    SetContentPosition(p);
}

}  // namespace knot
