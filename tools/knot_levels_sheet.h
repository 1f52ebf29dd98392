#pragma once
#include "content/LevelCheck.h"

namespace knot::tools {

extern const char* const kSheetUsage;
extern const char* const kCatalogueUsage;

// `knot-levels sheet ...` and `knot-levels catalogue ...`: argv[1] is the command word.
int RunSheet(int argc, char** argv, const SceneRegistrar& registrar);
int RunCatalogue(int argc, char** argv);

}  // namespace knot::tools
