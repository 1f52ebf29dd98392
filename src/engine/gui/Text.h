#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace knot {

// A text box: what it says and how it looks. The interface toolkit lays it
// out and draws it.
class Text : public Component {
  public:
    std::string text;
    Color color = Color::White();
    float fontSize = 36;
};

}  // namespace knot
