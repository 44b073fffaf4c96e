// The C++ side of the Android host glue: what the exported JNI entry points
// do, callable without a VM for the parts that need none.
#pragma once

#include <functional>
#include <string>

namespace qcjni {

// Listeners of the "event_come_to_foreground" notification, posted when the
// host recreates its drawing context (a second renderer initialisation).
void addComeToForegroundListener(std::function<void()> listener);

// Where pictures and sounds are read from and the store and saved pictures
// go; fixed at the first renderer initialisation. Empty keeps the default
// (the build's Resources folder; a "quibbleton-data" folder in the temp folder).
void setHostPaths(const std::string& resourceDir, const std::string& writableDir);

}  // namespace qcjni
