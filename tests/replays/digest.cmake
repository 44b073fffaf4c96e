# Pins what a replay produces: the SHA-256 of its dump (scene graph, sounds,
# host calls and globals; the debug log is left out, since a line may carry a
# path of the machine) is compared with the digest kept beside the replay. A
# log that says a picture was not found fails the replay.
# With QC_UPDATE_REPLAY_DIGESTS=1 in the environment the kept digest is
# rewritten instead (scripts/update-replay-digests.sh does that for all).
function(check_replay_digest name dump)
  file(READ ${dump} json)
  string(FIND "${json}" ",\"log\":[" cut)
  if(cut LESS 0)
    message(FATAL_ERROR "${dump} has no log section; is it a dump?")
  endif()
  string(SUBSTRING "${json}" 0 ${cut} pinned)
  # A picture the game asked for and did not find makes the run a different
  # one from what the digest was made of, even where the dump happens to agree.
  string(REGEX MATCH "image not found: [^,]*" missing "${json}")
  if(missing)
    message(FATAL_ERROR "${name}: the replay's log says ${missing}; the dump is ${dump}")
  endif()
  string(SHA256 digest "${pinned}")
  set(kept_file ${SRC}/tests/replays/${name}.digest)
  if("$ENV{QC_UPDATE_REPLAY_DIGESTS}" STREQUAL "1")
    file(WRITE ${kept_file} "${digest}\n")
    message(STATUS "${name}: kept digest rewritten (${digest})")
    return()
  endif()
  if(NOT EXISTS ${kept_file})
    message(FATAL_ERROR "${name}: no kept digest ${kept_file}; run `bash scripts/update-replay-digests.sh` and commit it")
  endif()
  file(READ ${kept_file} kept)
  string(STRIP "${kept}" kept)
  if(NOT digest STREQUAL kept)
    message(FATAL_ERROR
      "${name}: the replay's dump changed (digest ${digest}, kept ${kept}).\n"
      "The dump is ${dump}; compare it with one from before the change.\n"
      "If the change is intended, run `bash scripts/update-replay-digests.sh` and commit tests/replays/${name}.digest.")
  endif()
endfunction()

# A replay that marks checkpoints (`TIME checkpoint NAME`, dumped by the runner
# into DIR with --checkpoint-dir DIR) has each compared with the readable copy
# kept in tests/replays/NAME.checkpoints (checkpoints.py), which on a change
# prints the first nodes, sounds or host calls that differ. Nothing to do for
# a replay without checkpoints. Rewritten like the digests.
function(check_replay_checkpoints name replay dir)
  file(STRINGS ${replay} marks REGEX "^[ \t]*[0-9.eE+-]+[ \t]+checkpoint[ \t]")
  if(NOT marks)
    return()
  endif()
  execute_process(COMMAND python3 ${SRC}/tests/replays/checkpoints.py ${replay} ${dir}
                          ${SRC}/tests/replays/${name}.checkpoints
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the replay's checkpoints are not as kept (see above)")
  endif()
endfunction()

# Every "# expect REGEX" line of a replay's text must match its dump json, and
# no "# reject REGEX" line may.
function(check_replay_expectations name text json)
  string(REGEX MATCHALL "# (expect|reject) [^\n]*" checks "${text}")
  foreach(check IN LISTS checks)
    string(REGEX REPLACE "^# (expect|reject) " "" pattern "${check}")
    string(REGEX MATCH "${pattern}" found "${json}")
    if(check MATCHES "^# expect" AND found STREQUAL "")
      message(FATAL_ERROR "${name}: the dump should match ${pattern}")
    elseif(check MATCHES "^# reject" AND NOT found STREQUAL "")
      message(FATAL_ERROR "${name}: the dump should not match ${pattern}")
    endif()
  endforeach()
endfunction()
