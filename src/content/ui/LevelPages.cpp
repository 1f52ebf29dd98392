#include "content/ui/LevelPages.h"

namespace knot {

// The HUD, the tips page and the win screen come with the interface pages.
void BuildLevelPages() {}

}  // namespace knot
