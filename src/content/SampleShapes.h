#pragma once

namespace knot {

// Until the menus exist: a backdrop and a hanging figure, so that a window
// or a screenshot shows the renderer at work.
void BuildSampleShapes();

}  // namespace knot
