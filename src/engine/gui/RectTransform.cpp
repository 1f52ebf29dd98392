/*
 * Turns anchors, pivot and offsets into a box and a Transform position. rect() and ParentRect call
 * each other up the hierarchy until they reach a canvas or a parent with no box, so sizes come
 * from current fields. Apply and ApplyIn also write the Transform and store the rect that
 * laidOutRect returns.
 */
#include "engine/gui/RectTransform.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gui/Canvas.h"

namespace knot {

Rect RectTransform::rect() const {
    if (const Canvas* c = GetComponent<Canvas>()) return c->rect();
    Rect p = ParentRect(transform());
    Vec2 size{(anchorMax.x - anchorMin.x) * p.width + sizeDelta.x,
              (anchorMax.y - anchorMin.y) * p.height + sizeDelta.y};
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::ParentRect(const Transform& t) {
    const Transform* parent = t.parent();
    if (!parent) return {};
    if (const auto* r = parent->gameObject().GetComponent<RectTransform>()) return r->rect();
    if (const auto* c = parent->gameObject().GetComponent<Canvas>()) return c->rect();
    return {};
}

void RectTransform::Apply() {
    if (const Canvas* c = GetComponent<Canvas>()) {
        laidOut_ = c->rect();  // the canvas places itself
        return;
    }
    ApplyIn(ParentRect(transform()));
}

Rect RectTransform::ApplyIn(const Rect& p) {
    Vec2 lo{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
    Vec2 hi{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
    // The pivot also picks the reference point between the anchors: with pivot 0 offsets count
    // from the low anchor, with 1 from the high one.
    Vec2 ref{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
    Vec3 local = transform().localPosition();
    // The first pass has nothing to compare with, so the fields win then. Later, a move on either
    // axis replaces anchoredPosition on both.
    if (hasWritten_ && (local.x != written_.x || local.y != written_.y)) {
        // Someone moved the Transform itself: that move wins.
        anchoredPosition = {local.x - ref.x, local.y - ref.y};
    }
    Vec3 want{ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, local.z};
    if (want != local) transform().SetLocalPosition(want);
    // Remembered so that the next pass doesn't mistake this write for an outside move.
    written_ = want;
    hasWritten_ = true;
    Vec2 size{hi.x - lo.x + sizeDelta.x, hi.y - lo.y + sizeDelta.y};
    laidOut_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return laidOut_;
}

// Although const, this moves Transforms: the canvas and each box on the way down to this one are
// placed first, since TransformPoint reads their positions.
void RectTransform::GetWorldCorners(Vec3 (&corners)[4]) const {
    std::vector<RectTransform*> chain;
    for (Transform* t = &transform(); t; t = t->parent()) {
        if (auto* c = t->gameObject().GetComponent<Canvas>()) {
            c->PlaceOnScreen();
            break;
        }
        if (auto* r = t->gameObject().GetComponent<RectTransform>()) chain.push_back(r);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->Apply();
    Rect r = rect();
    const Transform& t = transform();
    corners[0] = t.TransformPoint({r.x, r.y, 0});
    corners[1] = t.TransformPoint({r.x, r.yMax(), 0});
    corners[2] = t.TransformPoint({r.xMax(), r.yMax(), 0});
    corners[3] = t.TransformPoint({r.xMax(), r.y, 0});
}

// Solves the size formula of rect() for sizeDelta: 300 wide with anchors 0 to 1 in a 500 wide
// parent gives -200. The Transform and stored rect wait for the next Apply.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Rect p = ParentRect(transform());
    if (axis == Axis::Horizontal)
        sizeDelta.x = size - (anchorMax.x - anchorMin.x) * p.width;
    else
        sizeDelta.y = size - (anchorMax.y - anchorMin.y) * p.height;
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

}  // namespace knot
