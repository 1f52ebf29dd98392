# Runs knot-today for a level's drawing-phase picture the way the docs tell a
# designer to; ctest calls it with -DGAME=<knot-today> -DWORK=<scratch folder>.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(expect_json path expected)
  string(JSON got ERROR_VARIABLE json_error GET "${out}" ${path})
  if(json_error OR NOT got STREQUAL expected)
    message(FATAL_ERROR "${path}: expected \"${expected}\", got \"${got}\" ${json_error}\n${out}")
  endif()
endfunction()

# No --frames: the run ends with the shot, in the level's first frame of drawing.
execute_process(COMMAND "${GAME}" --headless --level 3 --tap --screenshot "${WORK}/shot.png" --shot-at drawing
                        --report --data-dir "${WORK}/data"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/shot.png")
  message(FATAL_ERROR "the drawing-phase shot: status ${rc}\n${err}")
endif()
expect_json(currentLevelSceneName "3-TwoRopes")
expect_json(levelState "PlayingSuperSlowTime")
# The jump skips the splash's six seconds (360 frames) and the level's start is shorter than that.
string(JSON frames GET "${out}" frames)
if(frames GREATER_EQUAL 360)
  message(FATAL_ERROR "the shot came at frame ${frames}: the splash was waited out")
endif()

execute_process(COMMAND "${GAME}" --headless --shot-at drawing RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "needs --screenshot")
  message(FATAL_ERROR "--shot-at without --screenshot: status ${rc}\n${err}")
endif()
