/*
 * Keeps the knob mask centred on the level camera and sized to its view. The mask starts switched
 * off and is toggled through ShowHide, while Update follows the camera in either state.
 */
#include "rope/KnobMask.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteMask.h"
#include "flow/LevelManager.h"
#include "util/Utility.h"

namespace knot {

void KnobMask::Awake() {
    Instance = this;
}

void KnobMask::Start() {
    if (SpriteMask* m = sm.get()) m->SetEnabled(false);
}

void KnobMask::ShowHide(bool show) {
    if (SpriteMask* m = sm.get()) m->SetEnabled(show);
}

void KnobMask::Update() {
    LevelManager* lm = LevelManager::Instance.get();
    if (!lm) return;
    Camera* cam = lm->Camera_.get();
    if (!cam) return;
    // The mask covers the level camera's view wherever it looks.
    Vec3 c = cam->transform().position();
    Vec3 p = transform().position();
    if (p.x != c.x || p.y != c.y) transform().SetPosition({c.x, c.y, p.z});
    // Resizing waits for a change of zoom; lastcamsize starts at 0, so the first camera with a
    // non-zero size triggers it.
    if (cam->orthographicSize != lastcamsize) {
        if (SpriteMask* m = sm.get()) Utility::ResizeSpriteToScreen(&m->sprite, transform());
        lastcamsize = cam->orthographicSize;
    }
}

}  // namespace knot
