/*
 * Turns the primary mouse button into down, up, click and drag calls on components. Update passes
 * the pointer position to Press, Move and Release in that order, so a press and release within one
 * frame are both handled. Press picks the receivers once through RaycastAll and FindHandler, and
 * the later steps keep sending to them wherever the pointer goes. Release casts again only to
 * decide on the click.
 */
#include "engine/gui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/Graphic.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

namespace knot {
namespace {
StaticReset resetCurrent([] { EventSystem::current = nullptr; });

template <class I>
Component* FindHandler(Graphic* hit) {
    if (!hit) return nullptr;
    for (Transform* t = &hit->transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return c.get();
    return nullptr;
}

template <class I>
I* As(const Ref<Component>& c) {
    return c ? dynamic_cast<I*>(c.get()) : nullptr;
}

// A receiver's listener that throws is logged against the receiver; the
// press goes on.
template <class I, class F>
void Send(const Ref<Component>& receiver, const char* what, F&& fn) {
    // A receiver lacking this interface is passed over: `down_` was chosen for OnPointerDown and
    // may have no OnPointerUp.
    if (I* r = As<I>(receiver)) Engine::Guard(receiver.get(), what, [&] { fn(*r); });
}

}  // namespace

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 screen) {
    // The last drawn is on top: the reverse of the drawing order.
    std::vector<Canvas*> canvases;
    const auto& all = Canvas::enabledCanvases();
    // Collecting backwards matters because the stable sort keeps ties in this order: A (0), B (1)
    // and C (0), enabled in turn, come out as B, C, A.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) canvases.push_back(*it);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    std::vector<Graphic*> out;
    for (Canvas* c : canvases) {
        // Lays the canvas out first, so the boxes and clips tested below match the hierarchy as it
        // is now.
        c->UpdateLayout();
        const auto& items = c->items();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            Graphic* g = it->graphic;
            if (!g->raycastTarget || !it->blocksRaycasts || !g->isActiveAndEnabled()) continue;
            if (it->clipped && !it->clip.Contains(screen)) continue;
            if (g->Raycast(screen)) out.push_back(g);
        }
    }
    return out;
}

GameObject* EventSystem::pressedObject() const {
    if (Component* c = down_.get()) return &c->gameObject();
    if (Component* c = click_.get()) return &c->gameObject();
    return nullptr;
}

void EventSystem::Awake() {
    if (!current) current = this;
}

void EventSystem::OnDestroy() {
    if (current == this) current = nullptr;
}

void EventSystem::Update() {
    // The first system to wake stays current; another stands idle until `current` is empty, then
    // takes over in its own Update.
    if (current != this) {
        if (current) return;
        current = this;
    }
    const Vec2 pos = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) Press(pos);
    if (pressing_) Move(pos);
    if (Input::GetMouseButtonUp(0) && pressing_) Release(pos);
}

void EventSystem::Press(Vec2 pos) {
    std::vector<Graphic*> hits = RaycastAll(pos);
    Graphic* hit = hits.empty() ? nullptr : hits.front();
    press_ = {pos, pos, {}, false};
    pressing_ = true;
    eligibleForClick_ = true;
    down_ = FindHandler<IPointerDownHandler>(hit);
    click_ = FindHandler<IPointerClickHandler>(hit);
    drag_ = FindHandler<IDragHandler>(hit);
    Send<IPointerDownHandler>(down_, "OnPointerDown", [&](auto& r) { r.OnPointerDown(press_); });
    Send<IDragHandler>(drag_, "OnInitializePotentialDrag",
                       [&](auto& r) { r.OnInitializePotentialDrag(press_); });
}

void EventSystem::Move(Vec2 pos) {
    press_.delta = pos - press_.position;
    press_.position = pos;
    if (!As<IDragHandler>(drag_)) return;
    if (!press_.dragging) {
        // At 320 dpi the default 10 becomes 20 pixels; below 160 dpi it stays 10. The comparison
        // uses squares to spare a root.
        float threshold = pixelDragThreshold * std::max(1.0f, Screen::dpi / 160.0f);
        if ((pos - press_.pressPosition).sqrMagnitude() < threshold * threshold) return;
        press_.dragging = true;
        Send<IDragHandler>(drag_, "OnBeginDrag", [&](auto& r) { r.OnBeginDrag(press_); });
        // A drag taken by another component ends the press early: the pressed one gets its up now,
        // and clearing it keeps Release from sending a second. When the dragged component is also
        // the pressed or clicked one, the click stays possible.
        if (drag_.get() != down_.get() && drag_.get() != click_.get()) {
            Send<IPointerUpHandler>(down_, "OnPointerUp", [&](auto& r) { r.OnPointerUp(press_); });
            down_ = nullptr;
            click_ = nullptr;
            eligibleForClick_ = false;
        }
    }
    if (press_.delta.sqrMagnitude() > 0)
        Send<IDragHandler>(drag_, "OnDrag", [&](auto& r) { r.OnDrag(press_); });
}

void EventSystem::Release(Vec2 pos) {
    press_.position = pos;
    pressing_ = false;
    Send<IPointerUpHandler>(down_, "OnPointerUp", [&](auto& r) { r.OnPointerUp(press_); });
    if (eligibleForClick_ && click_) {
        std::vector<Graphic*> hits = RaycastAll(pos);
        Component* again = FindHandler<IPointerClickHandler>(hits.empty() ? nullptr : hits.front());
        // The click needs the release to resolve to the same component, not the same graphic, so
        // sliding from a button's label to its background still counts.
        if (again && again == click_.get())
            Send<IPointerClickHandler>(click_, "OnPointerClick", [&](auto& r) { r.OnPointerClick(press_); });
    }
    if (press_.dragging) Send<IDragHandler>(drag_, "OnEndDrag", [&](auto& r) { r.OnEndDrag(press_); });
    press_.dragging = false;
    // Cleared last, because the up, click and end-of-drag calls above still need their receivers.
    down_ = click_ = drag_ = nullptr;
}

}  // namespace knot
