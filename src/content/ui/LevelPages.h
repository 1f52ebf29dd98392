#pragma once

namespace knot {

// The level's own pages, built into the level scene being made: its HUD,
// tips page and win screen.
void BuildLevelPages();

}  // namespace knot
