#pragma once

namespace knot {

// Until the menus exist: a backdrop and a hanging figure, so that a window
// or a screenshot shows the renderer at work, and a pointer sample that
// stretches a line while dragging.
void BuildSampleShapes();

}  // namespace knot
