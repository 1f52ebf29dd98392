#pragma once

namespace knot {

class UIShop;

// The skin shop of the main scene and its not-enough-coins message: a card
// per skin with a picture of the boy wearing it, its price or advert offer,
// and the in-use mark. The prices and the advert skin are set here.
UIShop* BuildShopPage();

}  // namespace knot
