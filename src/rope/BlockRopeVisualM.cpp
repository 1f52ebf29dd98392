/*
 * Records the sprites' colours at Start so that the blocked tint can be undone; until then,
 * restoring does nothing.
 */
#include "rope/BlockRopeVisualM.h"

#include "engine/render/SpriteRenderer.h"

namespace knot {

void BlockRopeVisualM::Start() {
    firsttime = false;
    originalColor.clear();
    // An empty slot still records a colour, white, so that originalColor[i] keeps matching sps[i].
    for (auto& s : sps)
        originalColor.push_back(s ? s->color : Color::White());
}

void BlockRopeVisualM::BlockedVisuals() {
    for (auto& s : sps)
        if (SpriteRenderer* r = s.get())
            if (r->color != blockedColor) r->color = blockedColor;
}

void BlockRopeVisualM::OriginalVisuals() {
    if (originalColor.empty()) return;
    for (std::size_t i = 0; i < sps.size() && i < originalColor.size(); ++i)
        if (SpriteRenderer* r = sps[i].get()) r->color = originalColor[i];
}

}  // namespace knot
