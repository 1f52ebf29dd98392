#pragma once
#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class Text;

// Sets a text's colour from an HTML colour, for layout wiring that can only
// pass strings.
class TextColorHelper : public Component {
  public:
    Ref<Text> textbox;

    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name ("red",
    // "orange", ...). Anything else is logged and leaves the colour alone.
    void SetColor(std::string_view colorWithAlpha);

    static std::optional<Color> ParseHtmlString(std::string_view html);
};

}  // namespace knot
