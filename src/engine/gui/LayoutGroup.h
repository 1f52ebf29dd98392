#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace knot {

class RectTransform;

// Which point of a box content gravitates to.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Arranges the active children of its object (those with a RectTransform)
// each layout. Children are placed by their top-left corner; their
// anchors become the parent's top-left, and the group owns their position.
class LayoutGroup : public Component {
  public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Positions (and, where the group controls them, sizes) the children now.
    virtual void SetLayout(RectTransform& self) = 0;
    // The size the content needs, padding included.
    virtual Vec2 PreferredSize(RectTransform& self) = 0;
};

// Children in a row (horizontal) or a column (vertical), `spacing` apart.
// With `childControlWidth`/`Height` the group sets the children's sizes on
// that axis: with force-expand they share the room equally, else they keep
// their own size. Force-expand without control only spreads them out.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    void SetLayout(RectTransform& self) override;
    Vec2 PreferredSize(RectTransform& self) override;

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

  private:
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Children in cells of `cellSize`, filled row by row from the top-left.
// The column count is fixed or, when `constraint` is Flexible, as many as fit.
class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vec2 cellSize{100, 100};
    Vec2 spacing;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout(RectTransform& self) override;
    Vec2 PreferredSize(RectTransform& self) override;

  private:
    int Columns(RectTransform& self, int count) const;
};

// Sizes its box to the preferred size of the layout group on the same
// object, on the axes asked for; the box of a scroll view's content.
class ContentSizeFitter : public Component {
  public:
    bool horizontalFit = false;
    bool verticalFit = true;
};

// Left out of its parent's layout group when `ignoreLayout` is set.
class LayoutElement : public Component {
  public:
    bool ignoreLayout = false;
};

}  // namespace knot
