#pragma once

namespace knot {

class GameObject;

// The main menu's backdrop: a sky, a cloud field, light rain, and knobs,
// barrels, hearts, coins and rope coils thrown in from the sides and the
// top. The menu creates it when it opens and destroys it when a level starts.
GameObject* CreateMenuBackdrop();

}  // namespace knot
