/*
 * Hides the notice at start, then shows it once a level has left StartingScene and hides it again
 * from a timed sequence.
 */
#include "flow/scripts/Mision1C.h"

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "flow/scripts/LevelScript.h"

namespace knot {
namespace {
StaticReset resetFirstTime([] { Mision1C::firstime = true; });
}

void Mision1C::Start() {
    LevelScript::SetShown(content, false);
}

void Mision1C::Update() {
    if (!firstime || !LevelScript::HasLevel() || LevelScript::State() == LevelStates::StartingScene) return;
    // Cleared before the sequence starts, so later frames, and other instances sharing the static
    // flag, do not start it again.
    firstime = false;
    LevelScript::SetShown(content, true);
    StartSequence(hideLater());
}

Sequence Mision1C::hideLater() {
    co_await WaitForSecondsRealtime{5};
    LevelScript::SetShown(content, false);
}

}  // namespace knot
