#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

// Turns a swipe into cuts once the drawing phase is over: the segment the
// pointer travelled since the last frame cuts every rope it crosses, each
// rope once, at the piece it meets first.
class CutManager : public Component {
  public:
    static inline Ref<CutManager> Instance;
    static constexpr Vec2 kNoPosition{-1000, -1000};

    Vec2 lastTouchPos = kNoPosition;
    Vec2 currentTouchPos;

    void Awake() override;
    void LateUpdate() override;
};

}  // namespace knot
