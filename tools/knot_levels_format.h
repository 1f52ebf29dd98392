#pragma once

namespace knot::tools {

// knot-levels format [--check] [FILE...]: writes level files in the layout
// the editor saves, one entity a line.
int RunFormat(int argc, char** argv);

}  // namespace knot::tools
