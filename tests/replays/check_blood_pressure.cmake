set(dump ${OUT}/blood_pressure.json)
file(REMOVE ${dump})
include(${SRC}/tests/replays/write_replay.cmake)
write_replay(blood_pressure_pump.replay ${OUT}/blood_pressure_pump.replay OUT_DUMP ${dump}
             OUT_WAITING ${OUT}/blood_pressure_waiting.png OUT_PUMPING ${OUT}/blood_pressure_pumping.png
             OUT_PANEL ${OUT}/blood_pressure_panel.png)
file(REMOVE_RECURSE ${OUT}/blood_pressure_pump.checkpoints)
execute_process(COMMAND ${BIN} --headless --scene Blood_Pressure --data-dir ${OUT}/data_bp
                        --replay ${OUT}/blood_pressure_pump.replay --checkpoint-dir ${OUT}/blood_pressure_pump.checkpoints
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "replay run failed with ${rc}")
endif()
file(READ ${dump} json)
# The last touch ends at 2.1 s; three quiet one-second ticks later the panel shows the final reading.
string(FIND "${json}" "\"text\":\"100.0\"" reading)
string(FIND "${json}" "\"file\":\"BloodPressure.mp3\"" pump)
string(FIND "${json}" "\"file\":\"GoodJob.mp3\"" goodjob)
string(FIND "${json}" "Quibbleton_Blood_Pressure" screen)
if(reading LESS 0 OR pump LESS 0 OR goodjob LESS 0 OR screen LESS 0)
  message(FATAL_ERROR "two held presses should end with the reading 100.0, the pump sound, the good-job sound and the screen name")
endif()
foreach(name waiting pumping panel)
  if(NOT EXISTS ${OUT}/blood_pressure_${name}.png)
    message(FATAL_ERROR "picture blood_pressure_${name}.png is missing")
  endif()
endforeach()

include(${SRC}/tests/replays/digest.cmake)
check_replay_checkpoints(blood_pressure_pump ${OUT}/blood_pressure_pump.replay ${OUT}/blood_pressure_pump.checkpoints)
check_replay_digest(blood_pressure_pump ${dump})
