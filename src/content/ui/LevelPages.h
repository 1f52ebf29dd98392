#pragma once
#include "engine/core/Prefab.h"

namespace knot {

class ParticleSystem;
class UIGameHud;
class UITip;
class UIWinLose;

// The pages every level scene carries: its HUD, tips page and win screen.
// A level builder calls this while it builds the level scene, after the
// scene's LevelManager exists; the HUD is handed to that LevelManager.
void BuildLevelPages();

// The three pages one by one, for tests and tools.
UIGameHud* BuildGameHud(UITip* tips);
UITip* BuildTipsPage();
UIWinLose* BuildWinScreen();

// One burst of confetti in five colours, not yet playing: aim it, then Play
// every system under it. It removes itself when it has played out.
Prefab<ParticleSystem> ConfettiPrefab();

}  // namespace knot
