# Installs the build into a fresh prefix outside the source tree and plays
# level 2 with the installed game, with an empty home and no KNOT_CONTENT_DIR:
# it must take its levels from the prefix, keep its data in the per-user
# folder, and win. ctest calls it with -DBUILD=<build folder> -DSOURCE=<source folder>.
cmake_minimum_required(VERSION 3.25)

set(tmp "$ENV{TMPDIR}")
if(tmp STREQUAL "")
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 10 tag)
set(work "${tmp}/knot-install-test-${tag}")
set(prefix "${work}/prefix")
set(home "${work}/home")
file(MAKE_DIRECTORY "${home}")

function(fail what)
  message(FATAL_ERROR "${what}\n(left in ${work})")
endfunction()

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}):\n${out}${err}")
endif()
foreach(f bin/knot-today bin/knot-levels bin/knot-save share/knot-today/content/build.json
          share/applications/knot-today.desktop
          share/metainfo/com.knottoday.game.metainfo.xml share/icons/hicolor/16x16/apps/knot-today.png
          share/icons/hicolor/256x256/apps/knot-today.png share/doc/knot-today/copyright)
  if(NOT EXISTS "${prefix}/${f}")
    fail("the install has no ${f}")
  endif()
endforeach()
file(GLOB levels "${prefix}/share/knot-today/content/levels/*.json")
file(GLOB sourceLevels "${SOURCE}/content/levels/*.json")
list(LENGTH levels installed)
list(LENGTH sourceLevels expected)
if(NOT installed EQUAL expected)
  fail("the install has ${installed} level files, the source tree ${expected}")
endif()

set(ENV{HOME} "${home}")
unset(ENV{XDG_DATA_HOME})
unset(ENV{KNOT_CONTENT_DIR})
set(ENV{SDL_AUDIODRIVER} dummy)
execute_process(
  COMMAND "${prefix}/bin/knot-today" --headless --level 2 --tap --autoplay tips --frames 900 --report
  WORKING_DIRECTORY "${work}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("the installed game exited with ${rc}:\n${out}${err}")
endif()
string(STRIP "${out}" report)
foreach(field contentDir dataDir gameState currentLevelSceneName)
  string(JSON ${field} ERROR_VARIABLE jsonError GET "${report}" ${field})
  if(jsonError)
    fail("the report has no ${field} (${jsonError}):\n${out}${err}")
  endif()
endforeach()

file(REAL_PATH "${prefix}" realPrefix)
file(REAL_PATH "${home}" realHome)
if(NOT contentDir STREQUAL "${realPrefix}/share/knot-today/content")
  fail("the installed game took its content from ${contentDir}, not from the prefix ${realPrefix}")
endif()
string(FIND "${dataDir}" "${realHome}/.local/share/" at)
if(NOT at EQUAL 0)
  fail("the installed game keeps its data in ${dataDir}, not in the per-user folder under ${realHome}")
endif()
if(NOT gameState STREQUAL "Win" OR NOT currentLevelSceneName MATCHES "^2-")
  fail("level 2 was not won: gameState '${gameState}' in '${currentLevelSceneName}'\n${out}${err}")
endif()
if(NOT EXISTS "${dataDir}/RopeLevels.dat")
  fail("the win was not saved in ${dataDir}")
endif()
file(REMOVE_RECURSE "${work}")
