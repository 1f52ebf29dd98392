/*
 * Arranges child boxes in a row, a column or a grid by rewriting their anchors, size and anchored
 * position. Both layouts gather the participating children with LaidOutChildren, work out a
 * top-left corner for each, and let Place turn that corner into RectTransform fields. Only fields
 * are written here; a child's Transform follows when its own Apply or ApplyIn runs. PreferredSize
 * measures the same children without moving them, padding included.
 */
#include "engine/gui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gui/RectTransform.h"

namespace knot {
namespace {

struct Child {
    RectTransform* rect;
    Vec2 size;
};

// Collects children in hierarchy order, which becomes the layout order. A stretched child is
// measured against the parent: anchors 0 to 1 in a 300 wide box with sizeDelta -20 give 280. Once
// Place has joined the anchors, later passes read sizeDelta alone.
std::vector<Child> LaidOutChildren(RectTransform& self) {
    std::vector<Child> out;
    const Rect p = self.rect();
    for (Transform* c : self.transform().children()) {
        GameObject& go = c->gameObject();
        if (!go.activeSelf()) continue;
        auto* r = go.GetComponent<RectTransform>();
        if (!r) continue;
        // A disabled LayoutElement has no say, so its child is still laid out.
        if (auto* e = go.GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) continue;
        out.push_back({r,
                       {(r->anchorMax.x - r->anchorMin.x) * p.width + r->sizeDelta.x,
                        (r->anchorMax.y - r->anchorMin.y) * p.height + r->sizeDelta.y}});
    }
    return out;
}

// This and AlignFromTop rely on TextAnchor listing three columns per row. MiddleRight is 5: 5 % 3
// gives 1.0 across, and 5 / 3 gives 0.5 down.
float AlignX(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
float AlignFromTop(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

// Puts a child's box with its top-left corner at `topLeft` of the parent's box `r`.
void Place(const Rect& r, RectTransform& child, Vec2 topLeft, Vec2 size) {
    // Both anchors sit at the parent's top-left, so the size no longer follows the parent and the
    // position below is the pivot's distance from that corner. With r.x = -100, a left edge at
    // -90, width 50 and pivot 0.5, x becomes -90 + 25 + 100 = 35.
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = size;
    child.anchoredPosition = {topLeft.x + child.pivot.x * size.x - r.x,
                              topLeft.y - (1 - child.pivot.y) * size.y - r.yMax()};
}

}  // namespace

void HorizontalOrVerticalLayoutGroup::SetLayout(RectTransform& self) {
    std::vector<Child> kids = LaidOutChildren(self);
    if (kids.empty()) return;
    const Rect r = self.rect();
    const float innerW = r.width - padding.left - padding.right;
    const float innerH = r.height - padding.top - padding.bottom;
    // Work on (main, cross) axes; the main axis runs right or down.
    const float innerMain = vertical_ ? innerH : innerW, innerCross = vertical_ ? innerW : innerH;
    const bool controlMain = vertical_ ? childControlHeight : childControlWidth;
    const bool controlCross = vertical_ ? childControlWidth : childControlHeight;
    const bool expandMain = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    const bool expandCross = vertical_ ? childForceExpandWidth : childForceExpandHeight;
    const float alignMain = vertical_ ? AlignFromTop(childAlignment) : AlignX(childAlignment);
    const float alignCross = vertical_ ? AlignX(childAlignment) : AlignFromTop(childAlignment);
    const float n = static_cast<float>(kids.size());
    // An equal share of the room after the gaps: 320 units, 3 children and spacing 10 give (320 -
    // 20) / 3 = 100. Gaps wider than the box give 0, not a negative size.
    const float slot = std::max(0.0f, (innerMain - spacing * (n - 1)) / n);

    float total = spacing * (n - 1);
    for (Child& k : kids) {
        float& main = vertical_ ? k.size.y : k.size.x;
        float& cross = vertical_ ? k.size.x : k.size.y;
        // Control without force-expand changes nothing here, so the child keeps its own size.
        if (controlMain && expandMain) main = slot;
        if (controlCross && expandCross) cross = innerCross;
        total += expandMain ? std::max(main, slot) : main;
    }
    // Expanded slots fill the room, so only a fixed run is aligned as a whole.
    float pos = expandMain ? 0 : (innerMain - total) * alignMain;
    for (Child& k : kids) {
        float main = vertical_ ? k.size.y : k.size.x;
        float cross = vertical_ ? k.size.x : k.size.y;
        // A child larger than its slot keeps its size and pushes the later ones along, so the run
        // can outgrow the box.
        float room = expandMain ? std::max(main, slot) : main;
        float at = pos + (room - main) * alignMain;
        // Goes negative when the child is larger than the box: 140 in 100, centred, starts at -20
        // and overhangs both sides equally.
        float across = (innerCross - cross) * alignCross;
        Vec2 topLeft = vertical_ ? Vec2{r.x + padding.left + across, r.yMax() - padding.top - at}
                                 : Vec2{r.x + padding.left + at, r.yMax() - padding.top - across};
        Place(r, *k.rect, topLeft, k.size);
        pos += room + spacing;
    }
}

Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize(RectTransform& self) {
    std::vector<Child> kids = LaidOutChildren(self);
    float main = 0, cross = 0;
    for (const Child& k : kids) {
        main += vertical_ ? k.size.y : k.size.x;
        cross = std::max(cross, vertical_ ? k.size.x : k.size.y);
    }
    // The size is unsigned, so subtracting 1 from an empty list would wrap to a huge number.
    if (!kids.empty()) main += spacing * static_cast<float>(kids.size() - 1);
    Vec2 pad{padding.left + padding.right, padding.top + padding.bottom};
    return vertical_ ? Vec2{cross + pad.x, main + pad.y} : Vec2{main + pad.x, cross + pad.y};
}

int GridLayoutGroup::Columns(RectTransform& self, int count) const {
    if (count <= 0) return 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            return std::max(1, constraintCount);
        case Constraint::FixedRowCount: {
            int rows = std::max(1, constraintCount);
            // Division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
            return std::max(1, (count + rows - 1) / rows);
        }
        case Constraint::Flexible:
            break;
    }
    float inner = self.rect().width - padding.left - padding.right;
    float step = cellSize.x + spacing.x;
    // n cells have n - 1 gaps, so one extra gap makes the room a whole number of steps: 320 wide,
    // cells of 100 and spacing 10 give 330 / 110 = 3. The small addition stops rounding from
    // losing a column on an exact fit. A step of zero or less puts all children in one row.
    int fit = step > 0 ? static_cast<int>(std::floor((inner + spacing.x) / step + 1e-4f)) : count;
    return std::clamp(fit, 1, count);
}

void GridLayoutGroup::SetLayout(RectTransform& self) {
    std::vector<Child> kids = LaidOutChildren(self);
    if (kids.empty()) return;
    const int count = static_cast<int>(kids.size());
    const int cols = Columns(self, count);
    const int rows = (count + cols - 1) / cols;
    const Rect r = self.rect();
    // The block is aligned by the columns really occupied, so 2 children under a fixed count of 5
    // are still centred as a pair.
    const float usedW = static_cast<float>(std::min(cols, count)) * (cellSize.x + spacing.x) - spacing.x;
    const float usedH = static_cast<float>(rows) * (cellSize.y + spacing.y) - spacing.y;
    const float innerW = r.width - padding.left - padding.right;
    const float innerH = r.height - padding.top - padding.bottom;
    const float x0 = r.x + padding.left + (innerW - usedW) * AlignX(childAlignment);
    const float y0 = r.yMax() - padding.top - (innerH - usedH) * AlignFromTop(childAlignment);
    for (int i = 0; i < count; ++i) {
        int col = i % cols, row = i / cols;
        Place(r, *kids[static_cast<std::size_t>(i)].rect,
              {x0 + static_cast<float>(col) * (cellSize.x + spacing.x),
               y0 - static_cast<float>(row) * (cellSize.y + spacing.y)},
              cellSize);
    }
}

// With a flexible constraint the column count comes from the box's present width, so the height
// returned holds for that width.
Vec2 GridLayoutGroup::PreferredSize(RectTransform& self) {
    std::vector<Child> kids = LaidOutChildren(self);
    const int count = static_cast<int>(kids.size());
    const int cols = Columns(self, count);
    const int rows = count > 0 ? (count + cols - 1) / cols : 0;
    float w = cols > 0 && count > 0 ? static_cast<float>(cols) * (cellSize.x + spacing.x) - spacing.x : 0;
    float h = rows > 0 ? static_cast<float>(rows) * (cellSize.y + spacing.y) - spacing.y : 0;
    return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

}  // namespace knot
