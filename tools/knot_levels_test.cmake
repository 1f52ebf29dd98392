# Runs knot-levels with bad command lines; ctest calls it with -DTOOL=<knot-levels>.
# Playing the levels is scripts/test's part (knot-levels check over the build).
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
expect_rc(0 list)
expect_rc(0 --help)

# A build list without levels fails: an empty check is not a passed one.
set(empty "${CMAKE_CURRENT_BINARY_DIR}/knot-levels-empty-content")
file(MAKE_DIRECTORY "${empty}")
file(WRITE "${empty}/build.json" "{\"scenes\": [\"Splash\", \"MainScene\"]}\n")
set(ENV{KNOT_CONTENT_DIR} "${empty}")
expect_rc(1 check)
if(NOT err MATCHES "no levels")
  message(FATAL_ERROR "an empty build list is named as such: ${err}")
endif()
unset(ENV{KNOT_CONTENT_DIR})

# profile: bad arguments are refused before anything is played.
expect_rc(2 profile --level 12x)
expect_rc(2 profile --frobnicate)
expect_rc(0 profile --help)
set(ENV{KNOT_CONTENT_DIR} "${empty}")
expect_rc(1 profile)
unset(ENV{KNOT_CONTENT_DIR})
