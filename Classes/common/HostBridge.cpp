/*
 * Puts one fixed front object between the game and a bridge that can be swapped. The front stamps
 * each request with the director's time, records it and passes it to whatever current() holds. A
 * reference from hostBridge() therefore stays good when setHostBridge changes the bridge behind
 * it.
 */
#include "common/HostBridge.h"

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
bool recording = true;
void keep(HostCall c) {
    if (recording) record().push_back(std::move(c));
}

// What the game calls: records each request, then hands it to the installed bridge.
class RecordedBridge : public HostBridge {
public:
    bool callStatic(const HostCall& call) override {
        HostCall c = call;
        c.time = fw::Director::shared().timeSeconds();
        // Kept before the bridge answers, so a call that returns false is on record too.
        keep(c);
        return current()->callStatic(call);
    }
    void showMessageBox(const std::string& title, const std::string& text) override {
        keep({"message_box", "showMessageBox", "", {title, text}, fw::Director::shared().timeSeconds()});
        current()->showMessageBox(title, text);
    }
};
}  // namespace

bool RecordingHostBridge::callStatic(const HostCall& call) {
    return std::find(missingMethods.begin(), missingMethods.end(), call.method) == missingMethods.end();
}

void RecordingHostBridge::showMessageBox(const std::string& title, const std::string& text) {
    fw::log("message box: %s: %s", title.c_str(), text.c_str());
}

HostBridge& hostBridge() {
    static RecordedBridge front;
    return front;
}

void setHostBridge(std::unique_ptr<HostBridge> bridge) {
    // Null puts back a fresh recording bridge, so the front has one to call.
    current() = bridge ? std::move(bridge) : std::make_unique<RecordingHostBridge>();
}

// This is the live list: later calls grow it and clearing empties it.
const std::vector<HostCall>& hostCallRecord() { return record(); }
void clearHostCallRecord() { record().clear(); }
void setHostCallRecording(bool on) {
    recording = on;
    if (!on) record() = {};
}
