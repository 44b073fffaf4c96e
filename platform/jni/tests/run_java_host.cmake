# Runs the Java host test program against the library.
#   VARIANT=full            one run with the complete host.
#   VARIANT=fill            one run in fill, a phone-shaped frame.
#   VARIANT=no-send-screen  a run with the complete host and one whose analytics
#                           class lacks sendScreen; both must pass, and the second
#                           may differ from the first only by the failure lines
#                           (debug log) and the missing sendScreen calls.
# Other inputs: JAVA CLASSES LIBDIR RESOURCES OUT ANALYTICS_ID VARIANT_ANALYTICS,
# PRELOAD (a sanitizer runtime for the uninstrumented java, may be empty) and ASAN_OPTIONS.

set(failure_line "GoogleAnalyticsJni: Failed to find static method of sendScreen")

function(run_host mode dir analytics_class)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  set(env)
  if(PRELOAD)
    list(APPEND env "LD_PRELOAD=${PRELOAD}" "ASAN_OPTIONS=${ASAN_OPTIONS}")
  endif()
  if(analytics_class)
    list(APPEND env "QC_JNI_ANALYTICS_CLASS=${analytics_class}")
  else()
    list(APPEND env "--unset=QC_JNI_ANALYTICS_CLASS")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${env}
            ${JAVA} -Xcheck:jni -Djava.library.path=${LIBDIR} -cp ${CLASSES}
            quibbleton.jnitest.JniHostTest ${mode} ${RESOURCES} ${dir}/data "${ANALYTICS_ID}" ${dir}/run
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  message("---- ${mode} host (${dir}) ----\n${out}")
  if(err)
    message("stderr:\n${err}")
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${mode} host run failed (exit ${rc})")
  endif()
  # -Xcheck:jni reports misuse as warnings and carries on: any is a failure of the glue.
  if(out MATCHES "WARNING in native method|WARNING: JNI" OR err MATCHES "WARNING in native method|WARNING: JNI")
    message(FATAL_ERROR "the ${mode} host run misused JNI (see the warnings above)")
  endif()
endfunction()

# The debug lines of one run, with its own folders written neutrally.
function(read_lines out file dir)
  file(STRINGS ${file} lines)
  set(result)
  foreach(line IN LISTS lines)
    string(REPLACE "${dir}" "<run>" line "${line}")
    list(APPEND result "${line}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

if(VARIANT STREQUAL "full" OR VARIANT STREQUAL "fill")
  run_host(${VARIANT} ${OUT} "")
  return()
endif()

run_host(full ${OUT}/full "")
run_host(no-send-screen ${OUT}/variant "${VARIANT_ANALYTICS}")

read_lines(full_log ${OUT}/full/run.log ${OUT}/full)
read_lines(variant_log ${OUT}/variant/run.log ${OUT}/variant)
list(FILTER full_log EXCLUDE REGEX "^${failure_line}$")
set(variant_failures ${variant_log})
list(FILTER variant_failures INCLUDE REGEX "^${failure_line}$")
list(FILTER variant_log EXCLUDE REGEX "^${failure_line}$")
file(STRINGS ${OUT}/full/run.calls full_calls)
file(STRINGS ${OUT}/variant/run.calls variant_calls)
set(full_screens ${full_calls})
list(FILTER full_screens INCLUDE REGEX "^analytics\\.sendScreen\\(")
list(FILTER full_calls EXCLUDE REGEX "^analytics\\.sendScreen\\(")

if(NOT full_log STREQUAL variant_log)
  message(FATAL_ERROR "apart from \"${failure_line}\" the two hosts' debug lines differ; compare\n"
                      "  ${OUT}/full/run.log\n  ${OUT}/variant/run.log")
endif()
list(LENGTH variant_failures n_failures)
list(LENGTH full_screens n_screens)
if(NOT n_failures EQUAL n_screens)
  message(FATAL_ERROR "${n_screens} screen view(s) with the complete host but ${n_failures} failure line(s) without sendScreen")
endif()
if(NOT full_calls STREQUAL variant_calls)
  message(FATAL_ERROR "apart from sendScreen the two hosts received different calls; compare\n"
                      "  ${OUT}/full/run.calls\n  ${OUT}/variant/run.calls")
endif()
if(n_screens EQUAL 0)
  message("NOTE: no scene sent a screen view (no play picture in ${RESOURCES}?): only the tracker path was compared")
endif()
message("the host without sendScreen ran the same ${n_screens} screen(s), each with only the failure line")
