# Runs a replay in the design studio under the watchdog: a runaway frame or a
# resident size over LIMIT_MB fails the run.
set(data ${OUT}/bounded-${NAME})
file(REMOVE_RECURSE ${data})
execute_process(COMMAND ${BIN} --headless --scene Design --data-dir ${data} --watchdog ${LIMIT_MB}
                        --replay ${SRC}/tests/replays/${NAME}.replay
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME}: the run failed (${rc}): ${err}")
endif()
if(DEFINED LOGGED AND NOT err MATCHES "${LOGGED}")
  message(FATAL_ERROR "${NAME}: no log line \"${LOGGED}\": ${err}")
endif()
