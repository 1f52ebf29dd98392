/*
 * Builds sprites from a default one, changing only what each shape needs, so the pivot stays
 * centred and the outline off; only Polygon works out its size and pivot, from its points.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace knot {

Sprite Sprite::Box(Vec2 size) {
    Sprite s;
    s.name = "Box";
    s.size = size;
    return s;
}

Sprite Sprite::Circle(float diameter) {
    Sprite s;
    s.name = "Circle";
    s.size = {diameter, diameter};
    s.shape = SpriteShape::Circle;
    return s;
}

Sprite Sprite::RoundedBox(Vec2 size, float cornerRadius) {
    Sprite s;
    s.name = "RoundedBox";
    s.size = size;
    s.shape = SpriteShape::RoundedBox;
    s.cornerRadius = cornerRadius;
    return s;
}

Sprite Sprite::Capsule(Vec2 size) {
    Sprite s;
    s.name = "Capsule";
    s.size = size;
    s.shape = SpriteShape::Capsule;
    return s;
}

Sprite Sprite::Polygon(std::vector<Vec2> points) {
    Sprite s;
    s.name = "Polygon";
    s.shape = SpriteShape::Polygon;
    // With no points, the default 1 by 1 size and centred pivot remain.
    if (!points.empty()) {
        Vec2 lo = points[0], hi = points[0];
        for (Vec2 p : points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        // Corners (-1, 0) and (3, 2) give size (4, 2) and pivot (0.25, 0); a flat axis takes 0.5
        // rather than divide by zero.
        s.size = hi - lo;
        // Points are relative to the pivot, which sits at the local origin.
        s.pivot = {s.size.x > 0 ? -lo.x / s.size.x : 0.5f, s.size.y > 0 ? -lo.y / s.size.y : 0.5f};
    }
    s.points = std::move(points);
    return s;
}

}  // namespace knot
