# knot-levels solve over a cut-only level where only an early swipe wins: the
# bridge under the demon drops 2.25 s into the level and drags her along
# unless the rope between them is cut by then. ctest calls it with
# -DTOOL=<knot-levels> -DWORK=<scratch folder> -DFIXTURES=<tests/content/fixtures>.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/levels")
file(COPY "${FIXTURES}/3-CutBeforeTheDrop.json" DESTINATION "${WORK}/levels")
file(WRITE "${WORK}/build.json" "{\"scenes\": [\"Splash\", \"MainScene\", \"levels/3-CutBeforeTheDrop.json\"]}\n")
set(ENV{KNOT_CONTENT_DIR} "${WORK}")

execute_process(COMMAND "${TOOL}" solve --json --jobs 3 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
# The rope left whole and cut at each of the 17 moments: the cuts from 0 to
# 2.5 s win, the later ones and leaving it whole lose.
if(NOT rc STREQUAL "0" OR NOT out MATCHES
   [=["choices":18,"cutRopes":\["tie"\],"cutChoices":17,"cutTried":17,"cutWon":11,"tried":18,"won":11,]=]
   OR NOT out MATCHES [=["winners":\[\["cut tie@0"\],\["cut tie@0.25"\],]=])
  message(FATAL_ERROR "solve over the cut-only level: exit status ${rc}\n${out}${err}")
endif()

# The table says how many choices cut.
execute_process(COMMAND "${TOOL}" solve --jobs 3 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT out MATCHES "17 choices cut the ready-made rope tie \\(17 tried, 11 won\\)")
  message(FATAL_ERROR "solve's table names the cuts: exit status ${rc}\n${out}${err}")
endif()
