#pragma once

namespace knot {

// `knot-levels profile ...`: argv as main has it, argv[1] == "profile".
int RunProfileCommand(int argc, char** argv);

}  // namespace knot
