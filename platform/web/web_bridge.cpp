#include <emscripten.h>

#include "fw/file_io.h"
#include "web_host.h"

// The page offers the file through the browser's share sheet, or as a download.
EM_JS(void, qc_js_share_file, (const char* path), {
    if (Module.qcShareFile) Module.qcShareFile(UTF8ToString(path));
});

namespace {

class WebHostBridge final : public RecordingHostBridge {
public:
    bool callStatic(const HostCall& call) override {
        if (call.method == "SaveImageAndroidJNI" && !call.args.empty())
            qc_js_share_file(fw::FileUtils::shared().writableFile(call.args[0]).c_str());
        return RecordingHostBridge::callStatic(call);
    }
};

}  // namespace

std::unique_ptr<HostBridge> makeWebHostBridge() { return std::make_unique<WebHostBridge>(); }
