/*
 * Lays out a tree of GUI boxes and draws its graphics over the screen. DrawOverlay runs
 * UpdateLayout first, which fits the canvas to the screen and then lets Walk go down the tree,
 * giving each box its parent's rectangle. Walk also gathers the active graphics in items_, each
 * with the alpha, raycast and clip state it inherited. Drawing follows the order of items_, so a
 * box comes before its children and a sibling before the next. The list is rebuilt by every layout
 * and holds plain pointers.
 */
#include "engine/gui/Canvas.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/gui/CanvasGroup.h"
#include "engine/gui/CanvasScaler.h"
#include "engine/gui/Graphic.h"
#include "engine/gui/LayoutGroup.h"
#include "engine/gui/RectMask2D.h"
#include "engine/gui/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"

namespace knot {
namespace {
StaticReset resetCanvases([] { Canvas::ResetRegistry(); });

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Boxes that do not meet get size 0 rather than a negative one: spans 0 to 10 and 20 to 30
    // give x 20 and width 0. DrawOverlay skips such clips.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The screen box of a laid-out RectTransform, from its current Transform,
// grown by `margin` pixels.
Rect WorldBox(const RectTransform& r, float margin) {
    Rect local = r.laidOutRect();
    const Transform& t = r.transform();
    // All four corners are needed, as under a rotation any of them can be the outermost.
    Vec3 c[4] = {t.TransformPoint({local.x, local.y, 0}), t.TransformPoint({local.xMax(), local.y, 0}),
                 t.TransformPoint({local.x, local.yMax(), 0}),
                 t.TransformPoint({local.xMax(), local.yMax(), 0})};
    float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
    for (const Vec3& p : c) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin};
}

// What a component is to the layout, found once per dynamic type: the
// layout meets every component of every box each frame, and a chain of
// failed dynamic_casts there costs more than the layout itself.
constexpr unsigned kCanvas = 1, kGroup = 2, kRect = 4, kLayout = 8, kFitter = 16, kMask = 32, kGraphic = 64;

// The key is the dynamic type, so the casts run once for each type met. Walk relies on these bits
// for its static_casts; a new kind needs both a bit and a cast here.
unsigned KindOf(Component* c) {
    static std::unordered_map<const std::type_info*, unsigned> kinds;
    const std::type_info* type = &typeid(*c);
    auto it = kinds.find(type);
    if (it != kinds.end()) return it->second;
    unsigned k = (dynamic_cast<Canvas*>(c) ? kCanvas : 0) | (dynamic_cast<CanvasGroup*>(c) ? kGroup : 0) |
                 (dynamic_cast<RectTransform*>(c) ? kRect : 0) |
                 (dynamic_cast<LayoutGroup*>(c) ? kLayout : 0) |
                 (dynamic_cast<ContentSizeFitter*>(c) ? kFitter : 0) |
                 (dynamic_cast<RectMask2D*>(c) ? kMask : 0) | (dynamic_cast<Graphic*>(c) ? kGraphic : 0);
    kinds.emplace(type, k);
    return k;
}

// Pixels an outline may reach past its box.
constexpr float kOutlineReach = 8;

bool Overlaps(Rect a, Rect b) {
    return a.x <= b.xMax() && b.x <= a.xMax() && a.y <= b.yMax() && b.y <= a.yMax();
}

}  // namespace

// The screen in canvas units, centred on the origin: 1920 by 1080 at scale 2 gives {-480, -270,
// 960, 540}.
Rect Canvas::rect() const {
    float s = scaleFactor > 0 ? scaleFactor : 1;
    float w = static_cast<float>(Screen::width) / s, h = static_cast<float>(Screen::height) / s;
    return {-w * 0.5f, -h * 0.5f, w, h};
}

void Canvas::PlaceOnScreen() {
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        scaleFactor =
            scaler->ScaleFor({static_cast<float>(Screen::width), static_cast<float>(Screen::height)});
    // Written as a negation so that NaN is caught as well as 0 and negative values.
    if (!(scaleFactor > 0)) scaleFactor = 1;
    Transform& t = transform();
    Vec3 centre{static_cast<float>(Screen::width) * 0.5f, static_cast<float>(Screen::height) * 0.5f, 0};
    // Each setter takes a new change stamp, so values are written only when they differ; otherwise
    // a still canvas would look moved every frame.
    if (t.position() != centre) t.SetPosition(centre);
    if (t.rotationZ() != 0) t.SetRotationZ(0);
    Vec3 want{scaleFactor, scaleFactor, 1};
    if (t.lossyScale() != want) {
        // The parents' scale is divided out: a wanted 2 under a parent at 0.5 needs a local 4. A
        // parent scale of 0 cannot be divided out, so the wanted value is used as it is.
        Vec3 parent = t.parent() ? t.parent()->lossyScale() : Vec3::One();
        t.SetLocalScale(
            {parent.x != 0 ? want.x / parent.x : want.x, parent.y != 0 ? want.y / parent.y : want.y, 1});
    }
}

void Canvas::UpdateLayout() {
    PlaceOnScreen();
    items_.clear();
    const Transform& t = transform();
    const float alpha = CanvasGroup::AlphaAt(t);
    const bool blocks = CanvasGroup::BlocksRaycastsAt(t);
    // Graphics on the canvas object itself come first.
    for (Graphic* g : gameObject().GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) items_.push_back({g, alpha, blocks, false, {}});
    if (auto* own = GetComponent<RectTransform>()) own->Apply();
    // Top-level boxes are laid out in the screen-sized rectangle, not in the canvas object's own
    // RectTransform.
    const Rect box = rect();
    for (Transform* child : t.children())
        Walk(*child, box, alpha, blocks, false, {});
}

// Alpha, blocks, clipped and clip are passed by value, so what a box changes reaches its own
// graphics and its descendants but not its siblings.
void Canvas::Walk(Transform& t, const Rect& parentRect, float alpha, bool blocks, bool clipped, Rect clip) {
    GameObject& go = t.gameObject();
    if (!go.activeSelf()) return;
    // One pass over the components: this runs for every box every frame.
    RectTransform* rect = nullptr;
    LayoutGroup* group = nullptr;
    ContentSizeFitter* fit = nullptr;
    bool masks = false;
    for (auto& owned : go.components()) {
        Component* c = owned.get();
        const unsigned kind = KindOf(c);
        // A disabled canvas ends the walk here too, so nothing below it is collected for the outer
        // one.
        if (kind & kCanvas) return;  // a canvas of its own
        if (kind & kGroup) {
            auto* g = static_cast<CanvasGroup*>(c);
            if (!g->enabled()) continue;
            // The inherited values are dropped before the group's own are applied: a group at 0.5
            // under alpha 0.5 gives 0.25, or 0.5 when it ignores its parents.
            if (g->ignoreParentGroups) {
                alpha = 1;
                blocks = true;
            }
            alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            blocks = blocks && g->blocksRaycasts;
        } else if (kind & kRect) {
            rect = static_cast<RectTransform*>(c);
        } else if (kind & kLayout) {
            if (c->enabled()) group = static_cast<LayoutGroup*>(c);
        } else if (kind & kFitter) {
            if (c->enabled()) fit = static_cast<ContentSizeFitter*>(c);
        } else if (kind & kMask) {
            masks = masks || c->enabled();
        }
    }
    // Stays a default Rect without a RectTransform, and the children are then laid out in that.
    Rect own;
    if (rect) {
        // The fitted size must be set before ApplyIn works out the box that the children get as
        // their parent rectangle.
        if (fit && group) {
            Vec2 size = group->PreferredSize(*rect);
            if (fit->horizontalFit) rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
            if (fit->verticalFit) rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
        }
        own = rect->ApplyIn(parentRect);
        if (group) group->SetLayout(*rect);
        if (masks) {
            // Measured after ApplyIn, because WorldBox reads the laid-out rectangle and the
            // current Transform. A nested mask can only narrow the clip it inherits.
            Rect box = WorldBox(*rect, 0);
            clip = clipped ? Intersect(clip, box) : box;
            clipped = true;
        }
    }
    // A second pass, since alpha and clip are final only now; a mask therefore clips the graphics
    // on its own object too.
    for (auto& owned : go.components())
        if ((KindOf(owned.get()) & kGraphic) && owned->isActiveAndEnabled())
            items_.push_back({static_cast<Graphic*>(owned.get()), alpha, blocks, clipped, clip});
    for (Transform* child : t.children())
        Walk(*child, own, alpha, blocks, clipped, clip);
}

void Canvas::ForceUpdateCanvases() {
    // Walks a copy, so that a canvas switched on or off during a layout does not invalidate the
    // loop.
    for (Canvas* c : std::vector<Canvas*>(enabled_))
        c->UpdateLayout();
}

void Canvas::OnEnable() {
    enabled_.push_back(this);
    ShowOverlay();
}

void Canvas::OnDisable() {
    std::erase(enabled_, this);
    HideOverlay();
}

void Canvas::DrawOverlay(DrawList& list) {
    if (!isActiveAndEnabled()) return;
    UpdateLayout();
    const float h = static_cast<float>(Screen::height);
    // Canvas world space is screen pixels from the bottom-left; the drawable's from the top-left.
    Affine2 screenToPixel;
    // Flips y: on a screen 1080 high, y 100 becomes 980.
    screenToPixel.d = -1;
    screenToPixel.ty = h;
    const float tolerance = QualitySettings::current().curveTolerance;
    for (const Item& item : items_) {
        Graphic* g = item.graphic;
        // Tested again because drawing an earlier item may have switched this one off since the
        // layout.
        if (!g->isActiveAndEnabled()) continue;
        if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) continue;
        // A list row scrolled out of its view costs nothing.
        if (item.clipped)
            if (RectTransform* r = g->rectTransform(); r && !Overlaps(WorldBox(*r, kOutlineReach), item.clip))
                continue;
        // The matrix takes the graphic's local points to canvas world space first and then to
        // drawable pixels.
        GuiDrawContext ctx{list, screenToPixel * g->transform().localToWorld(), scaleFactor, item.alpha,
                           tolerance};
        // Remembers where this graphic's indices begin, so that the clip below leaves earlier
        // graphics alone.
        int first = static_cast<int>(list.indices.size());
        list.SetState(false, MaskInteraction::None);
        g->Populate(ctx);
        // The clip's upper edge becomes its y from the top: y 200 with height 100 on a screen 1080
        // high gives 780.
        if (item.clipped)
            list.ClipSince(first, {item.clip.x, h - item.clip.yMax(), item.clip.width, item.clip.height});
    }
}

}  // namespace knot
