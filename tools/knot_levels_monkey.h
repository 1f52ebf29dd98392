#pragma once
#include "content/LevelCheck.h"

namespace knot::tools {

// `knot-levels monkey ...` and `knot-levels soak ...`: argv[1] is the command word.
int RunMonkeyCommand(int argc, char** argv, const SceneRegistrar& registrar);
int RunSoakCommand(int argc, char** argv, const SceneRegistrar& registrar);

}  // namespace knot::tools
