# Pins what a replay produces: the SHA-256 of its dump (scene graph, sounds,
# host calls and globals; the debug log is left out, since a line may carry a
# path of the machine) is compared with the digest kept beside the replay.
# With QC_UPDATE_REPLAY_DIGESTS=1 in the environment the kept digest is
# rewritten instead (scripts/update-replay-digests.sh does that for all).
function(check_replay_digest name dump)
  file(READ ${dump} json)
  string(FIND "${json}" ",\"log\":[" cut)
  if(cut LESS 0)
    message(FATAL_ERROR "${dump} has no log section; is it a dump?")
  endif()
  string(SUBSTRING "${json}" 0 ${cut} pinned)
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
