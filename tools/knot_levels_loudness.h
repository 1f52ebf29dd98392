/*
 * Gives the loudness subcommand its entry point and its help text. The implementation prints the
 * text to stdout for --help and to stderr after an unknown option. The caller passes the whole
 * command line, since parsing starts at argv[2], and uses the returned number as exit status.
 */
#pragma once
#include "content/LevelCheck.h"

namespace knot {

// The targets and defaults quoted here are plain text, not built from the constants and Args
// defaults in the .cpp, so a change there has to be repeated here. The --json row is also what a
// parent run reads back from its children.
inline constexpr const char* kLoudnessUsage =
    "usage: knot-levels loudness [--level TAG|menu] [--json] [--jobs N] [--timeout S] [--keep DIR]\n"
    "                            [--verbose]\n"
    "\n"
    "loudness  records the tip play of every level (from the launch to a few seconds\n"
    "          after the win) and the menu alone, headless at the default settings,\n"
    "          and measures each recording: integrated loudness (LUFS), loudness\n"
    "          range (LU), true peak (dBTP) and the loudest 400 ms by ffmpeg's\n"
    "          ebur128 filter; the bed (the same play with the effects' slider at 0,\n"
    "          once the level has settled); and clicks: sample-to-sample steps of at\n"
    "          least 0.01 more than 10 times the rms of the steps within 2.5 ms\n"
    "          (but in the last 2.5 ms, which have nothing after them to compare).\n"
    "          Exit status 0 when every row is inside its targets (play -18, menu -20\n"
    "          LUFS +-3; true peak <= -1 dBTP; bed 6-12 LU under the loudest 400 ms;\n"
    "          no clicks), 1 otherwise, 2 for bad arguments.\n"
    "\n"
    "  --level TAG   only this level (12, M3), or 'menu'\n"
    "  --json        one JSON object per row on stdout:\n"
    "                  {\"level\":\"7-FirePit\",\"measured\":true,\"seconds\":...,\"integrated\":...,\n"
    "                   \"range\":...,\"truePeak\":...,\"maxMomentary\":...,\"bed\":...,\"clicks\":[...]}\n"
    "  --jobs N      plays at once, each in its own process (default: up to 4)\n"
    "  --timeout S   wall-clock seconds one row may take (default 300)\n"
    "  --keep DIR    keep the recordings in DIR as NAME.wav and NAME-bed.wav\n"
    "  --verbose     let the game's log through to stderr\n";

// `knot-levels loudness ...`; argv[1] is "loudness".
int RunLoudness(int argc, char** argv, const SceneRegistrar& registrar);

}  // namespace knot
