# Writes the page and the service worker of a build. The page gets the sizes
# of the files its first frame waits for, for its progress bar; the worker gets
# a fingerprint of every file of the site (the page's, the program's and the
# packs') in its cache name, so that a new build's worker differs by that,
# browsers install it, and it never mixes its files with an older build's.
#   cmake -DSITE=DIR -P stamp_build.cmake
get_filename_component(_qc_here ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)

function(qc_write_if_changed path text)
  file(WRITE ${path}.new "${text}")
  file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.new)
endfunction()

set(_qc_sizes "")
foreach(f quibbleton.wasm first.pack)
  file(SIZE ${SITE}/${f} _qc_size)
  string(APPEND _qc_sizes "\"${f}\": ${_qc_size}, ")
endforeach()
string(REGEX REPLACE ", $" "" _qc_sizes "${_qc_sizes}")
file(READ ${_qc_here}/page/index.html _qc_page)
string(REPLACE "@SIZES@" "{${_qc_sizes}}" _qc_page "${_qc_page}")
qc_write_if_changed(${SITE}/index.html "${_qc_page}")

set(_qc_parts "")
foreach(f quibbleton.js quibbleton.wasm first.pack rest.pack index.html qc.js qc_audio.js manifest.webmanifest
          icon-192.png icon-512.png)
  file(SHA256 ${SITE}/${f} _qc_h)
  string(APPEND _qc_parts ${_qc_h})
endforeach()
file(SHA256 ${_qc_here}/page/sw.js _qc_h)
string(APPEND _qc_parts ${_qc_h})
string(SHA256 _qc_build "${_qc_parts}")
string(SUBSTRING ${_qc_build} 0 16 _qc_build)
file(READ ${_qc_here}/page/sw.js _qc_sw)
string(REPLACE "@BUILD@" ${_qc_build} _qc_sw "${_qc_sw}")
qc_write_if_changed(${SITE}/sw.js "${_qc_sw}")
file(WRITE ${SITE}/build.txt "${_qc_build}\n")
