#pragma once

namespace knot {

// `knot-levels replay DIR ...`: argv as main has it, argv[1] == "replay".
int RunReplayCommand(int argc, char** argv);

}  // namespace knot
