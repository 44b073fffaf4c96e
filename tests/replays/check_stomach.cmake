set(dump ${OUT}/stomach.json)
file(REMOVE ${dump})
include(${SRC}/tests/replays/write_replay.cmake)
write_replay(stomach_all_found.replay ${OUT}/stomach_all_found.replay
             OUT_DUMP ${dump} OUT_SEARCH ${OUT}/stomach_search.png OUT_PANEL ${OUT}/stomach_panel.png)
file(REMOVE_RECURSE ${OUT}/stomach_all_found.checkpoints)
execute_process(COMMAND ${BIN} --headless --scene Stomuch_View --seed 3 --data-dir ${OUT}/data3
                        --replay ${OUT}/stomach_all_found.replay --checkpoint-dir ${OUT}/stomach_all_found.checkpoints
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "replay run failed with ${rc}")
endif()
file(READ ${dump} json)
string(FIND "${json}" "Case : 6" layout)
string(FIND "${json}" "\"file\":\"GoodJob.mp3\"" goodjob)
# Eight lifts one second apart from 1.5 s on: the last at 8.5 s, so eight whole seconds counted.
string(FIND "${json}" "Time: 8 Sec." shown)
if(layout LESS 0 OR goodjob LESS 0 OR shown LESS 0)
  message(FATAL_ERROR "seed 3 should give layout 6 and end with the good-job sound and \"Time: 8 Sec.\"")
endif()
if(NOT EXISTS ${OUT}/stomach_search.png OR NOT EXISTS ${OUT}/stomach_panel.png)
  message(FATAL_ERROR "pictures of the search and of the panel are missing")
endif()

include(${SRC}/tests/replays/digest.cmake)
check_replay_checkpoints(stomach_all_found ${OUT}/stomach_all_found.replay ${OUT}/stomach_all_found.checkpoints)
check_replay_digest(stomach_all_found ${dump})
