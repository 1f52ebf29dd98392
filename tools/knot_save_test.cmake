# Runs knot-save on save files the way a developer would; ctest calls it with
#   -DTOOL=<knot-save> -DGAME=<knot-today> -DWORK=<scratch folder> -DFIXTURES=<folder>
cmake_minimum_required(VERSION 3.25)

# check(<condition words...> MESSAGE <text>)
function(check)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "MESSAGE" "")
  cmake_language(EVAL CODE "if(NOT (${arg_UNPARSED_ARGUMENTS}))\n  message(FATAL_ERROR [==[${arg_MESSAGE}]==])\nendif()")
endfunction()

# Runs the tool; sets rc, out and err in the caller.
function(knot_save)
  execute_process(COMMAND "${TOOL}" ${ARGN} RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(rc "${r}" PARENT_SCOPE)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
endfunction()

function(expect_json path expected)
  string(JSON got ERROR_VARIABLE json_error GET "${out}" ${path})
  if(json_error OR NOT got STREQUAL expected)
    message(FATAL_ERROR "${path}: expected \"${expected}\", got \"${got}\" ${json_error}\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# A first launch unlocks main-series level 1 and writes the levels file.
# The splash hands over to the main scene after six seconds (360 frames).
execute_process(COMMAND "${GAME}" --headless --frames 400 --data-dir "${WORK}" RESULT_VARIABLE game_rc)
check(game_rc EQUAL 0 MESSAGE "the game exited with ${game_rc}")
knot_save(dump "${WORK}/RopeLevels.dat")
check(rc EQUAL 0 MESSAGE "dump of the game's levels file failed (${rc}): ${err}")
expect_json("record" "levels")
string(JSON count LENGTH "${out}" value)
check(count EQUAL 1 MESSAGE "expected one level:\n${out}")
expect_json("value;0;Number" "1")
expect_json("value;0;Finished" "OFF")
string(JSON reserved_type TYPE "${out}" value 0 Reserved1)
check(reserved_type STREQUAL NULL MESSAGE "Reserved1 is ${reserved_type}, not null")

# The other records are found from the content, not the file name.
file(COPY_FILE "${FIXTURES}/other.dat" "${WORK}/some.name")
knot_save(dump "${WORK}/some.name")
check(rc EQUAL 0 MESSAGE "dump of other.dat failed: ${err}")
expect_json("record" "other")
expect_json("value;Money" "1234")
knot_save(dump "${FIXTURES}/skins.dat")
check(rc EQUAL 0 MESSAGE "dump of skins.dat failed: ${err}")
expect_json("record" "skins")
expect_json("value;SkinsBought;1" "Deadpool")
expect_json("value;CurrentSkin" "WhiteCharacter")

# A SkinsBought that is the null object prints as null: the .NET fixture with
# the list's MemberReference replaced by ObjectNull and the list records left
# out, the current skin boxed after it kept.
file(READ "${FIXTURES}/skins.dat" hex HEX)
string(FIND "${hex}" "0903000000" ref_at)            # SkinsBought -> object 3
string(FIND "${hex}" "04030000006c53797374656d" list_at)  # the list record, object 3
check(ref_at GREATER 0 AND list_at GREATER ref_at MESSAGE "skins.dat is not laid out as expected")
math(EXPR head_bytes "${ref_at} / 2")
math(EXPR boxed_at "${head_bytes} + 5")
math(EXPR boxed_bytes "${list_at} / 2 - ${boxed_at}")
set(fixture "${FIXTURES}/skins.dat")
execute_process(COMMAND sh -c "{ head -c ${head_bytes} '${fixture}'; printf '\\012';
  dd if='${fixture}' bs=1 skip=${boxed_at} count=${boxed_bytes} 2>/dev/null; printf '\\013'; } > '${WORK}/null_list.dat'")
knot_save(dump "${WORK}/null_list.dat")
check(rc EQUAL 0 MESSAGE "dump of a null SkinsBought failed (${rc}): ${err}")
string(JSON bought_type TYPE "${out}" value SkinsBought)
check(bought_type STREQUAL NULL MESSAGE "SkinsBought is ${bought_type}, not null:\n${out}")
expect_json("value;CurrentSkin" "WhiteCharacter")

# Bytes after the record: the record is printed and the extra bytes reported.
execute_process(COMMAND sh -c "cat '${FIXTURES}/other.dat'; printf 'junk'" OUTPUT_FILE "${WORK}/trailing.dat")
knot_save(dump "${WORK}/trailing.dat")
check(rc EQUAL 0 MESSAGE "a file with bytes after its record gave exit status ${rc}: ${err}")
expect_json("value;Money" "1234")
string(FIND "${err}" "${WORK}/trailing.dat: warning: 4 bytes after" where)
check(where GREATER_EQUAL 0 MESSAGE "the extra bytes are not reported: ${err}")

# A damaged file: non-zero, nothing on stdout, the file and the offset on stderr.
execute_process(COMMAND head -c 120 "${WORK}/RopeLevels.dat" OUTPUT_FILE "${WORK}/cut.dat")
knot_save(dump "${WORK}/cut.dat")
check(rc EQUAL 1 MESSAGE "a damaged file gave exit status ${rc}")
string(LENGTH "${out}" printed)
check(printed EQUAL 0 MESSAGE "a damaged file printed: ${out}")
string(FIND "${err}" "${WORK}/cut.dat: at byte " where)
check(where GREATER_EQUAL 0 MESSAGE "the message does not name the file and the offset: ${err}")

# A string that is not UTF-8 (a damaged byte in a note) is printed with a
# replacement character instead of aborting the tool.
file(COPY_FILE "${FIXTURES}/levels_null298.dat" "${WORK}/bad_utf8.dat")
file(READ "${WORK}/bad_utf8.dat" hex HEX)
string(FIND "${hex}" "046e6f7465" note_at)  # the length-prefixed "note"
check(note_at GREATER_EQUAL 0 MESSAGE "no note in levels_null298.dat")
math(EXPR byte_at "${note_at} / 2 + 2")
execute_process(COMMAND sh -c "printf '\\357' | dd of='${WORK}/bad_utf8.dat' bs=1 seek=${byte_at} conv=notrunc 2>/dev/null")
knot_save(dump "${WORK}/bad_utf8.dat")
check(rc EQUAL 0 MESSAGE "a note that is not UTF-8 gave exit status ${rc}: ${err}")
expect_json("value;0;Reserved1" "n�te")

knot_save(dump "${WORK}/missing.dat")
check(rc EQUAL 1 MESSAGE "a missing file gave exit status ${rc}")

knot_save(--help)
check(rc EQUAL 0 MESSAGE "--help gave exit status ${rc}")
string(FIND "${out}" "usage: knot-save dump FILE" where)
check(where EQUAL 0 MESSAGE "--help printed: ${out}")
knot_save()
check(rc EQUAL 2 MESSAGE "no arguments gave exit status ${rc}")
