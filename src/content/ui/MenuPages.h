#pragma once

namespace knot {

class UIMainMenuManager;

// The main scene's menu pages, laid out at 1080 x 1920 in the shared style:
// the top bar with the coins, the main menu with the level select, the level
// and mission lists, settings, loading, the no-advert and not-enough-money
// messages and the update offer, all wired to one UIMainMenuManager.
UIMainMenuManager* BuildMenuPages();

}  // namespace knot
