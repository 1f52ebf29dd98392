#pragma once
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "rope/TipRopeInfo.h"

namespace knot {

class Connectable;
class GameObject;
class Rigidbody2D;
class Rope;
class RopePiece;
class RopePreviewManager;
class TipPreviewCut;
class TipPreviewLineRope;
class Transform;
struct TipCutInfo;

// The rope side's templates and looks. Content builds levels with these and
// may change a template's values through the `configure` hooks.
namespace RopeTemplates {

// Sorting orders: the rope over bodies, knobs over the rope ends.
inline constexpr int kRopeOrder = 20;
inline constexpr int kKnobOrder = 30;
inline constexpr int kPreviewOrder = 40;

// One link: a body, a round capsule on the rope layer and the edge to its neighbour.
Prefab<RopePiece> RopePiecePrefab(std::function<void(RopePiece&)> configure = {});
// A rope with the construction defaults and its look: a tan line with a
// darker rim, a thin highlight and the twist of its strands.
Prefab<Rope> RopePrefab(std::function<void(Rope&)> configure = {});
// The free end left at a cut: a small light body carrying a Connectable.
Prefab<GameObject> LooseKnobPrefab();

// A knob on `owner` at a world point. A knob on its owner's own object is
// found by a press on the owner directly; any other joins the owner's group,
// so a press on the owner (or on the knob's touch circle, which belongs to
// the owner's body) offers it.
Connectable* CreateKnob(Rigidbody2D& owner, Vec2 worldPos);
// A fixed nail in the level: a static body that is its own knob.
Connectable* CreateNail(Vec2 worldPos, Transform* parent = nullptr);

// The main scene's rope side: the preview with its guide dashes, the knob
// mask and the cut gesture.
RopePreviewManager* BuildRopeOverlay(Transform* parent = nullptr, int dashes = 14);
TipPreviewLineRope* CreateTipLine(const TipRopeInfo& tip, Transform* parent = nullptr);
// The red slash of a tip cut.
TipPreviewCut* CreateTipCut(const TipCutInfo& cut, Transform* parent = nullptr);

}  // namespace RopeTemplates

}  // namespace knot
