# The game binary, started without --headless where no display can be opened,
# must say so in one line, run headless and stop at --until with status 0
# (rather than open SDL's invisible offscreen window and run for ever).
# -DBIN=the binary -DOUT=a scratch folder -DDISPLAY_VALUE=DISPLAY to use (empty: unset)
if(DISPLAY_VALUE)
  set(_display DISPLAY=${DISPLAY_VALUE})
else()
  set(_display --unset=DISPLAY)
endif()
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER ${_display}
          ${BIN} --until 0.5 --data-dir ${OUT}/data --shot-at 0.4 ${OUT}/shot.png
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
  TIMEOUT 30)
# No list splitting on semicolons in what the game printed.
string(REPLACE ";" "," all "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}, expected 0:\n${all}")
endif()
string(REGEX MATCHALL "[^\n]*running headless[^\n]*" lines "${all}")
list(LENGTH lines n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one line saying the run is headless, got ${n}:\n${all}")
endif()
if(NOT lines MATCHES "DISPLAY")
  message(FATAL_ERROR "the line should name the missing display: ${lines}")
endif()
# The run was the real game, headless: its frames were drawn.
if(NOT EXISTS ${OUT}/shot.png)
  message(FATAL_ERROR "no picture at 0.4 s: the headless run did not happen:\n${all}")
endif()
message(STATUS "${lines}")
