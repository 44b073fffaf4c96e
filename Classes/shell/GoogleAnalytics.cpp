/*
 * Passes two analytics strings to the host as static calls taking one string each. When callStatic
 * returns false the call is dropped with only a log line under kTag, so callers never learn of it.
 */
#include "shell/GoogleAnalytics.h"

#include "common/HostBridge.h"
#include "fw/log.h"

namespace {
constexpr const char* kTag = "GoogleAnalyticsJni";
constexpr const char* kStringArg = "(Ljava/lang/String;)V";
}  // namespace

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& id) {
    if (!hostBridge().callStatic({"analytics", "setTrackerWithTrackingId", kStringArg, {id}}))
        fw::logTagged(kTag, "Failed to find static method of setTrackerWithTrackingId");
}

void GoogleAnalytics::sendScreen(const std::string& name) {
    fw::logTagged(kTag, "called");
    if (!hostBridge().callStatic({"analytics", "sendScreen", kStringArg, {name}}))
        fw::logTagged(kTag, "Failed to find static method of sendScreen");
}
