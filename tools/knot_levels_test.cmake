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
