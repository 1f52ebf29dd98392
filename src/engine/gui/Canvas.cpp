#include "engine/gui/Canvas.h"

#include <algorithm>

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
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect ScreenBox(RectTransform& r) {
    Vec3 c[4];
    r.GetWorldCorners(c);
    float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
    for (const Vec3& p : c) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Rect Canvas::rect() const {
    float s = scaleFactor > 0 ? scaleFactor : 1;
    float w = static_cast<float>(Screen::width) / s, h = static_cast<float>(Screen::height) / s;
    return {-w * 0.5f, -h * 0.5f, w, h};
}

void Canvas::PlaceOnScreen() {
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        scaleFactor =
            scaler->ScaleFor({static_cast<float>(Screen::width), static_cast<float>(Screen::height)});
    if (!(scaleFactor > 0)) scaleFactor = 1;
    Transform& t = transform();
    Vec3 centre{static_cast<float>(Screen::width) * 0.5f, static_cast<float>(Screen::height) * 0.5f, 0};
    if (t.position() != centre) t.SetPosition(centre);
    if (t.rotationZ() != 0) t.SetRotationZ(0);
    Vec3 want{scaleFactor, scaleFactor, 1};
    if (t.lossyScale() != want) {
        Vec3 parent = t.parent() ? t.parent()->lossyScale() : Vec3::One();
        t.SetLocalScale(
            {parent.x != 0 ? want.x / parent.x : want.x, parent.y != 0 ? want.y / parent.y : want.y, 1});
    }
}

void Canvas::UpdateLayout() {
    PlaceOnScreen();
    items_.clear();
    const Transform& t = transform();
    for (Transform* child : t.children())
        Walk(*child, CanvasGroup::AlphaAt(t), CanvasGroup::BlocksRaycastsAt(t), false, {});
    // Graphics on the canvas object itself come first.
    std::vector<Item> own;
    for (Graphic* g : gameObject().GetComponents<Graphic>())
        if (g->isActiveAndEnabled())
            own.push_back({g, CanvasGroup::AlphaAt(t), CanvasGroup::BlocksRaycastsAt(t), false, {}});
    items_.insert(items_.begin(), own.begin(), own.end());
}

void Canvas::Walk(Transform& t, float alpha, bool blocks, bool clipped, Rect clip) {
    GameObject& go = t.gameObject();
    if (!go.activeSelf()) return;
    if (go.GetComponent<Canvas>()) return;  // a canvas of its own
    for (CanvasGroup* g : go.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        if (g->ignoreParentGroups) {
            alpha = 1;
            blocks = true;
        }
        alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        blocks = blocks && g->blocksRaycasts;
    }
    RectTransform* rect = go.GetComponent<RectTransform>();
    if (rect) {
        auto* group = go.GetComponent<LayoutGroup>();
        if (group && !group->enabled()) group = nullptr;
        if (auto* fit = go.GetComponent<ContentSizeFitter>(); fit && fit->enabled() && group) {
            Vec2 size = group->PreferredSize(*rect);
            if (fit->horizontalFit) rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
            if (fit->verticalFit) rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
        }
        rect->Apply();
        if (group) group->SetLayout(*rect);
        if (auto* mask = go.GetComponent<RectMask2D>(); mask && mask->enabled()) {
            Rect box = ScreenBox(*rect);
            clip = clipped ? Intersect(clip, box) : box;
            clipped = true;
        }
    }
    for (Graphic* g : go.GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) items_.push_back({g, alpha, blocks, clipped, clip});
    for (Transform* child : t.children())
        Walk(*child, alpha, blocks, clipped, clip);
}

void Canvas::ForceUpdateCanvases() {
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
    screenToPixel.d = -1;
    screenToPixel.ty = h;
    const float tolerance = QualitySettings::current().curveTolerance;
    for (const Item& item : items_) {
        Graphic* g = item.graphic;
        if (!g->isActiveAndEnabled()) continue;
        if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) continue;
        GuiDrawContext ctx{list, screenToPixel * g->transform().localToWorld(), scaleFactor, item.alpha,
                           tolerance};
        int first = static_cast<int>(list.indices.size());
        list.SetState(false, MaskInteraction::None);
        g->Populate(ctx);
        if (item.clipped)
            list.ClipSince(first, {item.clip.x, h - item.clip.yMax(), item.clip.width, item.clip.height});
    }
}

}  // namespace knot
