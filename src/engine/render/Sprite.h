#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace knot {

// The outline a vector sprite is drawn from. Capsule is a rounded box whose
// corner radius is half its shorter side.
enum class SpriteShape : std::uint8_t { Box, Circle, RoundedBox, Capsule, Polygon };

// A picture: a vector shape, its size in world units at scale 1, and the pivot
// as a fraction of that size (0.5, 0.5 is the centre). The game has no image
// assets; every look is one of these shapes.
struct Sprite {
    std::string name;
    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};
    SpriteShape shape = SpriteShape::Box;
    float cornerRadius = 0;    // RoundedBox, world units at scale 1
    std::vector<Vec2> points;  // Polygon, relative to the pivot; may be concave, not self-crossing
    float outlineWidth = 0;    // world units at scale 1; 0 draws no outline
    Color outlineColor = Color::Black();

    // Local-space box of the picture.
    Bounds bounds() const {
        Vec3 center{(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0};
        return {center, {size.x * 0.5f, size.y * 0.5f, 0}};
    }

    static Sprite Box(Vec2 size);
    static Sprite Circle(float diameter);
    static Sprite RoundedBox(Vec2 size, float cornerRadius);
    static Sprite Capsule(Vec2 size);
    // The size and pivot follow the points' bounding box, so bounds() stays true.
    static Sprite Polygon(std::vector<Vec2> points);

    Sprite WithOutline(float width, Color color) const {
        Sprite s = *this;
        s.outlineWidth = width;
        s.outlineColor = color;
        return s;
    }
};

}  // namespace knot
