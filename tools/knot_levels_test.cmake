# Runs knot-levels with bad command lines; ctest calls it with -DTOOL=<knot-levels>.
# Playing the levels is scripts/test's part (knot-levels check over the build);
# only the first level is measured here, as a sample of solve's output.
cmake_minimum_required(VERSION 3.25)

function(expect_rc want)
  execute_process(COMMAND "${TOOL}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${want}")
    message(FATAL_ERROR "knot-levels ${ARGN}: exit status ${rc}, expected ${want}\n${out}${err}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

expect_rc(2)
expect_rc(2 frobnicate)
expect_rc(2 check --jobs 0)
expect_rc(2 check --timeout)
expect_rc(2 check --level 12x)
if(NOT err MATCHES "not a level tag")
  message(FATAL_ERROR "a bad tag is named as such: ${err}")
endif()
expect_rc(2 check --level 32768)
expect_rc(2 list --json)
expect_rc(2 check --jitter x)
expect_rc(2 check --budget 5)
expect_rc(2 solve --budget 0)
expect_rc(2 solve --max-share 1.5)
if(NOT err MATCHES "share from 0 to 1")
  message(FATAL_ERROR "a bad share is named as such: ${err}")
endif()
expect_rc(2 solve --jitter 3)
expect_rc(2 solve --try a-b)
expect_rc(2 list --bands)
expect_rc(0 list)
expect_rc(0 --help)

# The shortest level, measured: one line with the fields other tools read.
execute_process(COMMAND "${TOOL}" solve --level 1 --json --jobs 2 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR NOT out MATCHES
   [=[^{"level":"1-[^"]*","tag":"1","knobs":[0-9]+,"ropes":[0-9]+,"choices":[0-9]+,"tried":[0-9]+,"won":[0-9]+,"share":[0-9.]+,"winners":\[.*\],"tipWins":true,"band":null,"overBand":false}
$]=])
  message(FATAL_ERROR "solve --level 1 --json: exit status ${rc}\n${out}${err}")
endif()

# A build list without levels fails: an empty check is not a passed one.
set(empty "${CMAKE_CURRENT_BINARY_DIR}/knot-levels-empty-content")
file(MAKE_DIRECTORY "${empty}")
file(WRITE "${empty}/build.json" "{\"scenes\": [\"Splash\", \"MainScene\"]}\n")
set(ENV{KNOT_CONTENT_DIR} "${empty}")
expect_rc(1 check)
if(NOT err MATCHES "no levels")
  message(FATAL_ERROR "an empty build list is named as such: ${err}")
endif()
expect_rc(1 solve)
unset(ENV{KNOT_CONTENT_DIR})
