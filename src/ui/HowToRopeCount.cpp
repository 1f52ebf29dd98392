/*
 * Waits until a level has left its starting scene, then in one frame records and deactivates the
 * knobs, shows the lesson's parts and starts the sequence that undoes both. The static flag is
 * cleared in that same frame, so later calls return at the top of Update and a later level's copy
 * stays idle too.
 */
#include "ui/HowToRopeCount.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/gui/RectTransform.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "flow/LevelManager.h"
#include "rope/Connectable.h"
#include "ui/UIGameHud.h"

namespace knot {
namespace {
// The flag is static and outlives every component, so only this reset can make the lesson due
// again.
StaticReset resetLesson([] { HowToRopeCount::firsttimeplaying = true; });

void SetActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.get()) g->SetActive(active);
}
}  // namespace

void HowToRopeCount::showParts(bool show) {
    const bool ios = Application::platform() == "iOS";
    SetActive(textIOS, show && ios);
    SetActive(textAndroid, show && !ios);
    SetActive(CircleMask, show);
    SetActive(blackBack, show);
}

void HowToRopeCount::Start() {
    showParts(false);
}

void HowToRopeCount::Update() {
    LevelManager* level = LevelManager::Instance.get();
    if (!firsttimeplaying || !level || level->levelstate == LevelStates::StartingScene) return;
    if (onetime) {
        onetime = false;
        firsttimeplaying = false;
        showParts(true);
        // Both lists grow in step, so index i in one belongs to index i in the other; the sequence
        // relies on that when it restores the knobs.
        for (Connectable* knob : FindObjectsOfType<Connectable>(true)) {
            c.push_back(knob);
            // Its own flag, not the hierarchy's: a knob on a hidden body must come back when the body does.
            originalConActive.push_back(knob->gameObject().activeSelf());
            knob->gameObject().SetActive(false);
        }
        StartSequence(delayed());
    }
    if (!ropeicon)
        if (UIGameHud* hud = UIGameHud::Instance.get()) ropeicon = hud->ropeIcon;
    RectTransform* icon = ropeicon.get();
    Camera* cam = level->Camera_.get();
    GameObject* ring = CircleMask.get();
    if (!icon || !cam || !ring) return;
    // The icon's centre in screen pixels, laid out as of now.
    Vec3 corners[4];
    icon->GetWorldCorners(corners);
    // Corners 0 and 2 are diagonal, so their average is the centre: (100, 200) and (180, 260) give
    // (140, 230).
    Vec3 w = cam->ScreenToWorldPoint((corners[0] + corners[2]) * 0.5f);
    p = {w.x - 0.4f, w.y};
    ring->transform().SetPosition({p.x, p.y, 0});
}

Sequence HowToRopeCount::delayed() {
    co_await WaitForSecondsRealtime(4);
    showParts(false);
    // A knob destroyed during the wait leaves an empty reference and is skipped, without shifting
    // the others' indices.
    for (std::size_t i = 0; i < c.size(); ++i)
        if (Connectable* knob = c[i].get()) knob->gameObject().SetActive(originalConActive[i]);
}

}  // namespace knot
