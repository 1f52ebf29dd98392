/*
 * Folds the canvas group settings that apply at a transform into one value, walking from it
 * towards the root and skipping disabled groups.
 */
#include "engine/gui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace knot {
namespace {

template <class F>
void ForGroups(const Transform& t, F&& visit) {
    for (const Transform* p = &t; p; p = p->parent()) {
        for (CanvasGroup* g : p->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            visit(*g);
            // This group is visited before the stop, so its own values still count; groups after
            // it on the same object are left out too.
            if (g->ignoreParentGroups) return;
        }
    }
}

}  // namespace

float CanvasGroup::AlphaAt(const Transform& t) {
    float a = 1;
    ForGroups(t, [&](const CanvasGroup& g) { a *= std::clamp(g.alpha, 0.0f, 1.0f); });
    return a;
}

bool CanvasGroup::InteractableAt(const Transform& t) {
    bool ok = true;
    ForGroups(t, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}

bool CanvasGroup::BlocksRaycastsAt(const Transform& t) {
    bool ok = true;
    ForGroups(t, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

}  // namespace knot
