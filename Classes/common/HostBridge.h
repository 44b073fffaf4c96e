// How the game reaches its host application (promotion, ads, sharing,
// analytics, the back key of the first screens). The desktop and headless
// hosts record every call; the Android host turns them into Java calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct HostCall {
    std::string className;  // the host class's role: "main_activity", "activity_base", "bridge", "analytics"
    std::string method;     // the Java method name
    std::string signature;  // its JNI signature
    std::vector<std::string> args;
    double time = 0;        // director time when made
};

class HostBridge {
public:
    virtual ~HostBridge() = default;
    // A static call on a host class; false when the host has no such method.
    virtual bool callStatic(const HostCall& call) = 0;
    virtual void showMessageBox(const std::string& title, const std::string& text) = 0;
};

// Records every call and does nothing else; message boxes become log lines.
class RecordingHostBridge : public HostBridge {
public:
    bool callStatic(const HostCall& call) override;
    void showMessageBox(const std::string& title, const std::string& text) override;
    // Names of methods the recorded host lacks (to try the failure paths).
    std::vector<std::string> missingMethods;
};

HostBridge& hostBridge();
void setHostBridge(std::unique_ptr<HostBridge> bridge);
// Everything asked of the host since the start (or the last clear), whatever
// the bridge, while recording is on (at first; turning it off drops the record).
const std::vector<HostCall>& hostCallRecord();
void clearHostCallRecord();
void setHostCallRecording(bool on);
