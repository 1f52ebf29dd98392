/*
 * Shows a one-time intro with a caption and a spotlight on the demon, and slows time when the last
 * rope is used. Update starts the intro on the first super-slow frame and places the caption and
 * mask once, while the introduction sequence later hides them and brings the knobs back. The
 * static firsttimeplaying outlives the component, so replaying the level skips the intro.
 */
#include "flow/scripts/LevelDemonC.h"

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/render/Camera.h"
#include "flow/LevelManager.h"
#include "flow/TimeManager.h"
#include "flow/scripts/LevelScript.h"
#include "rope/Connectable.h"

namespace knot {
namespace {
StaticReset resetFirstPlay([] { LevelDemonC::firsttimeplaying = true; });
}

void LevelDemonC::Start() {
    ShowIntro(false);
}

void LevelDemonC::Update() {
    if (onetime && LevelScript::RopesLeft() == 0) {
        onetime = false;
        if (TimeManager* tm = TimeManager::Instance.get()) tm->LerpTime(0.3f, 0.5f, 2);
    }
    if (!firsttimeplaying || !LevelScript::HasLevel() || LevelScript::State() == LevelStates::StartingScene)
        return;
    // Flags are spent only when the phase really arrives, so earlier frames do not use the intro
    // up.
    if (!onetime2 || LevelScript::State() != LevelStates::PlayingSuperSlowTime) return;
    onetime2 = false;
    firsttimeplaying = false;
    ShowIntro(true);
    for (const Ref<Connectable>* k : {&c1, &c2, &c3})
        if (Connectable* knob = k->get()) KnobVisibility::Hide(*knob);
    StartSequence(introduction());
    GameObject* pelvis = demonPelvis.get();
    // The sequence is already running, so without a pelvis the intro still ends on time; only the
    // placement is skipped.
    if (!pelvis) return;
    const Vec3 at = pelvis->transform().position();
    LevelManager* lm = LevelManager::Instance.get();
    if (GameObject* caption = text.get(); caption && lm && lm->Camera_) {
        // The caption is placed in screen space, so the pelvis position has to go through the
        // camera first; the mask takes it directly.
        const Vec3 screen = lm->Camera_->WorldToScreenPoint({at.x, at.y, 0});
        LevelScript::MoveToScreenPoint(*caption, {screen.x, screen.y}, {-100, 240});
    }
    if (GameObject* mask = demonCircleMask.get()) mask->transform().SetPosition({at.x, at.y, 0});
}

Sequence LevelDemonC::introduction() {
    // Counted in real time, since six game seconds would take far longer at this scale.
    co_await WaitForSecondsRealtime{6};
    ShowIntro(false);
    for (const Ref<Connectable>* k : {&c1, &c2, &c3})
        if (Connectable* knob = k->get()) KnobVisibility::Show(*knob);
}

void LevelDemonC::ShowIntro(bool show) {
    for (const Ref<GameObject>* o : {&text, &demonCircleMask, &blackBack})
        LevelScript::SetShown(*o, show);
}

}  // namespace knot
