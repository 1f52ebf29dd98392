#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class LineRenderer;
class SpringJoint2D;

// A decorative line through a chain of spring joints.
class Ribbon : public Component {
  public:
    Ref<LineRenderer> linerenderer_;
    std::vector<Ref<SpringJoint2D>> joints;

    // "#RRGGBBAA"; anything else is logged and changes nothing.
    void SetStartColor(std::string_view colorCodeWithAlpha);
    void SetEndColor(std::string_view colorCodeWithAlpha);
    static std::optional<Color> ParseHtmlColor(std::string_view code);

    void Start() override;
    void LateUpdate() override;
};

}  // namespace knot
