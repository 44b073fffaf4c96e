# Runs one cancelled-touch replay (NAME) in SCENE on SEED: each room's touch
# begun on a tool or an item and cancelled mid-drag, as a phone or a browser
# cancels it. Its "# expect REGEX" and "# reject REGEX" lines must hold for the
# dump, its checkpoints are as kept, and so is its digest.
set(work ${OUT}/${NAME})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
include(${SRC}/tests/replays/write_replay.cmake)
write_replay(${NAME}.replay ${work}/run.replay OUT_DUMP ${work}/dump.json OUT_DIR ${work})
execute_process(COMMAND ${BIN} --headless --scene ${SCENE} --seed ${SEED} --data-dir ${work}/data
                        --replay ${work}/run.replay --checkpoint-dir ${work}/checkpoints RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME}: replay run failed with ${rc}")
endif()
if(NOT EXISTS ${work}/dump.json)
  message(FATAL_ERROR "${NAME}: no dump written")
endif()
file(READ ${work}/dump.json json)
include(${SRC}/tests/replays/digest.cmake)
check_replay_expectations(${NAME} "${text}" "${json}")
check_replay_checkpoints(${NAME} ${work}/run.replay ${work}/checkpoints)
check_replay_digest(${NAME} ${work}/dump.json)
