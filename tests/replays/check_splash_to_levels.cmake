set(dump ${OUT}/splash_to_levels.json)
file(REMOVE ${dump})
include(${SRC}/tests/replays/write_replay.cmake)
write_replay(splash_to_levels.replay ${OUT}/splash_to_levels.replay OUT_DUMP ${dump})
file(REMOVE_RECURSE ${OUT}/splash_to_levels.checkpoints)
execute_process(COMMAND ${BIN} --headless --seed 3 --data-dir ${OUT}/data2 --replay ${OUT}/splash_to_levels.replay
                        --checkpoint-dir ${OUT}/splash_to_levels.checkpoints
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "replay run failed with ${rc}")
endif()
file(READ ${dump} json)
string(JSON running GET "${json}" scenes 0 root children 0 class)
string(JSON patient GET "${json}" globals Patient_Selection_Global)
if(NOT running STREQUAL "Level_Selection" OR NOT patient EQUAL 3)
  message(FATAL_ERROR "expected Level_Selection with patient 3, got ${running} and ${patient}")
endif()

# The same replay with the same seed gives the same run, byte for byte.
file(RENAME ${dump} ${dump}.first)
execute_process(COMMAND ${BIN} --headless --seed 3 --data-dir ${OUT}/data2 --replay ${OUT}/splash_to_levels.replay
                RESULT_VARIABLE rc)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${dump} ${dump}.first RESULT_VARIABLE differ)
if(NOT rc EQUAL 0 OR NOT differ EQUAL 0)
  message(FATAL_ERROR "a second run of the same replay differs from the first")
endif()

include(${SRC}/tests/replays/digest.cmake)
check_replay_checkpoints(splash_to_levels ${OUT}/splash_to_levels.replay ${OUT}/splash_to_levels.checkpoints)
check_replay_digest(splash_to_levels ${dump})
