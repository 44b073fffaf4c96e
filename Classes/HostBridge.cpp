/*
 * Passes calls for the host through one front object that stamps each with the director's time and
 * adds it to a process-wide record before the installed bridge sees it. hostBridge() builds that
 * front on demand and replaces it once another bridge is installed, so a reference it returned
 * earlier must not be kept across setHostBridge().
 */
#include "HostBridge.h"

#include <algorithm>

#include "fw/director.h"
#include "fw/log.h"

namespace {
std::unique_ptr<HostBridge>& current() {
    static std::unique_ptr<HostBridge> b = std::make_unique<RecordingHostBridge>();
    return b;
}
std::vector<HostCall>& record() {
    static std::vector<HostCall> r;
    return r;
}

}  // namespace

bool RecordingHostBridge::callStatic(const HostCall& call) {
    return std::find(missingMethods.begin(), missingMethods.end(), call.method) == missingMethods.end();
}

void RecordingHostBridge::showMessageBox(const std::string& title, const std::string& text) {
    fw::log("message box: %s: %s", title.c_str(), text.c_str());
}

namespace {
class RecordedBridge : public HostBridge {
public:
    explicit RecordedBridge(HostBridge& inner) : inner_(inner) {}
    bool callStatic(const HostCall& call) override {
        HostCall c = call;
        c.time = fw::Director::shared().timeSeconds();
        // Recorded before the inner bridge runs, so a call that returns false is in the record
        // too; the inner bridge receives the caller's unstamped call.
        record().push_back(c);
        return inner_.callStatic(call);
    }
    void showMessageBox(const std::string& title, const std::string& text) override {
        HostCall c{"message_box", "showMessageBox", "", {title, text}, fw::Director::shared().timeSeconds()};
        record().push_back(c);
        inner_.showMessageBox(title, text);
    }

private:
    HostBridge& inner_;
};
}  // namespace

HostBridge& hostBridge() {
    static RecordedBridge* front = nullptr;
    static HostBridge* wrapped = nullptr;
    if (wrapped != current().get()) {
        delete front;
        front = new RecordedBridge(*current());
        wrapped = current().get();
    }
    return *front;
}

void setHostBridge(std::unique_ptr<HostBridge> bridge) {
    // Null puts the recording default back, so current() is not left empty.
    current() = bridge ? std::move(bridge) : std::make_unique<RecordingHostBridge>();
}

const std::vector<HostCall>& hostCallRecord() { return record(); }
void clearHostCallRecord() { record().clear(); }
