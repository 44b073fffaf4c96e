# The monkey's replay reproduces its run: the command at the top of the file,
# run on a copy that dumps elsewhere, gives the same dump as the monkey's run.
set(dir ${OUT}/monkey)
file(REMOVE_RECURSE ${dir})
foreach(run "5;Design;500x700" "9;SplashActivity;768x1024" "3;Char2_Play_Area;333x997")
  list(GET run 0 seed)
  list(GET run 1 scene)
  list(GET run 2 window)
  set(replay ${dir}/${scene}.replay)
  execute_process(COMMAND ${BIN} --seed ${seed} --scene ${scene} --window ${window} --monkey 3000
                          --monkey-out ${replay} --monkey-dump ${dir}/${scene}-monkey.json
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "3000 events in .* no fault")
    message(FATAL_ERROR "${scene}: the monkey failed (${rc}): ${out} ${err}")
  endif()
  file(STRINGS ${replay} lines)
  list(GET lines 2 command)
  if(NOT command MATCHES "^#   (.*--replay) ${replay}$")
    message(FATAL_ERROR "${scene}: no replay command on the third line: ${command}")
  endif()
  set(command "${CMAKE_MATCH_1} ${dir}/${scene}-again.replay")
  file(READ ${replay} text)
  string(REPLACE "${scene}-monkey.json" "${scene}-again.json" text "${text}")
  file(WRITE ${dir}/${scene}-again.replay "${text}")
  execute_process(COMMAND sh -c "${command}" RESULT_VARIABLE rc2 ERROR_QUIET)
  if(NOT rc2 EQUAL 0 OR NOT EXISTS ${dir}/${scene}-again.json)
    message(FATAL_ERROR "${scene}: the replay command failed (${rc2}): ${command}")
  endif()
  file(SHA256 ${dir}/${scene}-monkey.json a)
  file(SHA256 ${dir}/${scene}-again.json b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "${scene}: the replay's dump differs from the monkey's run")
  endif()
endforeach()

# A fault (here a memory limit no run can meet, so before any event) exits 1
# and leaves a replay that shows it.
execute_process(COMMAND ${BIN} --seed 2 --monkey 400 --monkey-rss-mb 1 --monkey-out ${dir}/fault.replay
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "over the 1 MB limit" OR NOT err MATCHES "smallest replay that died of signal 6"
   OR NOT EXISTS ${dir}/fault.replay.min)
  message(FATAL_ERROR "a failing monkey run should exit 1 with its smallest replay (${rc}): ${err}")
endif()
