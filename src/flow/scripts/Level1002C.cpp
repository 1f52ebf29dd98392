/*
 * Plays a two-part spotlight intro and keeps the knobs out of play meanwhile. Update starts it
 * once, on the first frame of the super-slow phase, after recording and hiding the knobs; the
 * introduction sequence then swaps the masks and restores them. Update also moves both masks along
 * with their pelvises each frame. The KnobVisibility helpers serve other level scripts too.
 */
#include "flow/scripts/Level1002C.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "flow/scripts/LevelScript.h"
#include "rope/Connectable.h"

namespace knot {

namespace KnobVisibility {

// A knob without a touch circle is judged by its component alone.
bool IsShown(const Connectable& c) {
    const Collider2D* touch = c.circleCollider.get();
    return c.isActiveAndEnabled() && (!touch || touch->enabled());
}

void Hide(Connectable& c) {
    c.showVisuals(false);
    c.SetEnabled(false);
    if (Collider2D* touch = c.circleCollider.get()) touch->SetEnabled(false);
}

void Show(Connectable& c) {
    c.SetEnabled(true);
    // The state is read at this moment, so if the phase has moved on the knob works again but its
    // marker stays off.
    if (Collider2D* touch = c.circleCollider.get()) touch->SetEnabled(true);
    // A knob marks only where a rope may still go.
    c.showVisuals(!c.UsedUp && LevelScript::State() == LevelStates::PlayingSuperSlowTime);
}

}  // namespace KnobVisibility

void Level1002C::Start() {
    for (const Ref<GameObject>* o : {&demonCircleMask, &girlCircleMask, &blackBack})
        LevelScript::SetShown(*o, false);
}

void Level1002C::Update() {
    if (!LevelScript::HasLevel() || LevelScript::State() == LevelStates::StartingScene) return;
    if (onetime && LevelScript::State() == LevelStates::PlayingSuperSlowTime) {
        onetime = false;
        LevelScript::SetShown(girlCircleMask, true);
        LevelScript::SetShown(blackBack, true);
        c.clear();
        originalConActive.clear();
        for (Connectable* knob : FindObjectsOfType<Connectable>(false)) {
            c.push_back(knob);
            // Has to be recorded before Hide, which would make each knob read as not shown. The
            // two lists share their indices.
            originalConActive.push_back(KnobVisibility::IsShown(*knob));
            KnobVisibility::Hide(*knob);
        }
        StartSequence(introduction());
    }
    auto follow = [](const Ref<GameObject>& mask, const Ref<GameObject>& pelvis) {
        GameObject* m = mask.get();
        GameObject* p = pelvis.get();
        if (!m || !p) return;
        const Vec3 at = p->transform().position();
        m->transform().SetPosition({at.x, at.y, 0});
    };
    follow(demonCircleMask, demonPelvis);
    follow(girlCircleMask, girlPelvis);
}

Sequence Level1002C::introduction() {
    // Real seconds, because game time barely moves in this phase. The girl is lit until 2.1 s, the
    // demon until 4.2 s.
    co_await WaitForSecondsRealtime{2.1};
    LevelScript::SetShown(demonCircleMask, true);
    LevelScript::SetShown(girlCircleMask, false);
    co_await WaitForSecondsRealtime{2.1};
    LevelScript::SetShown(demonCircleMask, false);
    LevelScript::SetShown(blackBack, false);
    // A knob destroyed during the intro gives null and is skipped; one that was out of play
    // beforehand stays so.
    for (std::size_t i = 0; i < c.size(); ++i)
        if (Connectable* knob = c[i].get(); knob && originalConActive[i]) KnobVisibility::Show(*knob);
}

}  // namespace knot
