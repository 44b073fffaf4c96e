// Builds without the desktop window fall back to the headless runner.
#include "fw/log.h"
#include "headless/runner.h"

int runDesktop(const RunOptions& options, const std::vector<ReplayEvent>& replay) {
    fw::log("this build has no desktop window; running headless");
    return runHeadless(options, replay);
}
