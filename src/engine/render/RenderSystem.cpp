/*
 * Turns the scene into a draw list once a frame and hands it to the backend, if there is one.
 * Building goes in a fixed order: masks first, then the visible renderers sorted by their keys,
 * then the overlays on top. The frame, the statistics and the sorting buffers are members reused
 * from frame to frame, so one build must finish before another starts. Captures rasterise that
 * same stored frame on the CPU.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/SpriteMask.h"

namespace knot {
namespace {
StaticReset resetRenderSettings([] { RenderSettings::Reset(); });

// Touching edges count as overlapping, and z plays no part.
bool Overlaps(const Bounds& b, Vec2 lo, Vec2 hi) {
    Vec3 bl = b.min(), bh = b.max();
    return bh.x >= lo.x && bl.x <= hi.x && bh.y >= lo.y && bl.y <= hi.y;
}
}  // namespace

void RenderSystem::Render() {
    if (!backend_ && !drawEveryFrame && !drawNext_) return;
    // The request covers one frame, so it is used up here whether or not it was what let the frame
    // through.
    drawNext_ = false;
    Engine& engine = Engine::Current();
    if (!engine.frameProfiling()) {
        BuildFrame(frame_);
        if (backend_) backend_->Present(frame_);
        return;
    }
    FrameTimes& times = engine.frameTimes();
    const double start = FrameProfile::ThreadSeconds();
    BuildFrame(frame_);
    const double built = FrameProfile::ThreadSeconds();
    times.drawList += built - start;
    if (backend_) {
        backend_->Present(frame_);
        times.backend += FrameProfile::ThreadSeconds() - built;
    }
}

void RenderSystem::BuildFrame(DrawList& out) {
    stats_ = {};
    Camera* cam = Camera::main();
    const int w = Screen::width, h = Screen::height;
    if (!cam) {
        // No world to show; the interface still draws.
        out.Reset(w, h, Color::Black());
        DrawOverlays(out);
        return;
    }
    out.Reset(w, h, cam->backgroundColor);
    RenderContext ctx{out, cam->WorldToPixelMatrix(w, h), cam->pixelsPerUnit(),
                      QualitySettings::current().curveTolerance, RenderSettings::ambientLight};

    // The view in world units, for skipping what cannot show.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    // All four corners are needed because a turned camera sees a tilted rectangle; lo and hi
    // become the upright box around it, which may keep a few renderers that lie just outside the
    // view.
    for (Vec3 v : {Vec3{0, 0}, Vec3{1, 0}, Vec3{0, 1}, Vec3{1, 1}}) {
        Vec3 p = cam->ViewportToWorldPoint(v);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }

    // Masks go into the list ahead of every renderer and ignore sorting order.
    out.SetState(true, MaskInteraction::None);
    for (SpriteMask* mask : SpriteMask::enabledMasks()) {
        if (!mask->isActiveAndEnabled() || !Overlaps(mask->bounds(), lo, hi)) continue;
        mask->Draw(ctx);
        ++stats_.masks;
    }

    // Sorting order, then far to near, then the order they came; the keys are
    // read once, since a world position walks up the hierarchy.
    order_.clear();
    for (Renderer* r : Renderer::enabledRenderers())
        if (r->isActiveAndEnabled())
            order_.push_back({r->sortingOrder, r->transform().position().z, r->enableOrder(), r});
    // std::sort does not keep equal elements in place, so the enable order settles ties and stops
    // overlapping sprites from swapping between frames.
    std::sort(order_.begin(), order_.end(), [](const SortKey& a, const SortKey& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.sequence < b.sequence;
    });
    for (const SortKey& key : order_) {
        Renderer* r = key.renderer;
        if (!Overlaps(r->bounds(), lo, hi)) {
            ++stats_.culled;
            continue;
        }
        // The mask setting differs per renderer, so the state is set again before each draw.
        out.SetState(false, r->maskInteraction);
        r->Draw(ctx);
        ++stats_.renderers;
    }
    DrawOverlays(out);
    stats_.triangles = out.triangleCount();
}

void RenderSystem::DrawOverlays(DrawList& out) {
    // Sorting works on a copy: the registry keeps its own order, and an overlay shown or hidden
    // during drawing does not disturb the loop below.
    overlays_ = ScreenOverlay::shownOverlays();
    std::stable_sort(overlays_.begin(), overlays_.end(), [](const ScreenOverlay* a, const ScreenOverlay* b) {
        if (a->overlayOrder() != b->overlayOrder()) return a->overlayOrder() < b->overlayOrder();
        return a->showOrder() < b->showOrder();
    });
    for (ScreenOverlay* o : overlays_) {
        out.SetState(false, MaskInteraction::None);
        o->DrawOverlay(out);
    }
    out.SetState(false, MaskInteraction::None);
}

Bitmap RenderSystem::Capture() {
    // Nothing drawn yet (a run that skips drawing ended early): draw the scene as it stands.
    if (frame_.width == 0) BuildFrame(frame_);
    return software_.Render(frame_);
}

Bitmap RenderSystem::CaptureNow() {
    // This replaces the stored frame and its statistics, so lastFrame() and a later Capture() see
    // this picture too.
    BuildFrame(frame_);
    return software_.Render(frame_);
}

}  // namespace knot
