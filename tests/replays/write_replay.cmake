# Copies the replay tests/replays/SOURCE to WRITTEN with each placeholder of
# the pairs that follow (OUT_DUMP /where/it/goes.json ...) filled in, so that
# its dumps and pictures land in the build tree. Leaves `text` set to what was
# written, for checks that read the replay's own lines.
function(write_replay source written)
  file(READ ${SRC}/tests/replays/${source} text)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs placeholder value)
    string(REPLACE "${placeholder}" "${value}" text "${text}")
  endwhile()
  file(WRITE ${written} "${text}")
  set(text "${text}" PARENT_SCOPE)
endfunction()
