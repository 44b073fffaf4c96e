// What the page's storage and loader need to hear from the game, and tell it.
#include <emscripten.h>

#include "fw/file_io.h"
#include "web_host.h"

// The page copies the file to IndexedDB at once (page/qc.js).
EM_JS(void, qc_js_file_written, (const char* path), {
    if (Module.qcFileWritten) Module.qcFileWritten(UTF8ToString(path));
});

// True while the page is still bringing the rooms' files in.
EM_JS(int, qc_js_resources_arriving, (), {
    return Module.qcResourcesArriving && Module.qcResourcesArriving() ? 1 : 0;
});

void installWebFileHooks() {
    auto& files = fw::FileUtils::shared();
    files.setWrittenObserver([](const std::string& path) { qc_js_file_written(path.c_str()); });
    files.setArrivalCheck([] { return qc_js_resources_arriving() != 0; });
}
