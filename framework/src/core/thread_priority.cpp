#include "fw/thread_priority.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace fw {

void runBehindFrames() {
#if defined(__linux__)
    // A niced thread still gets a slice of a busy core's time, which lands in
    // the middle of a frame; the idle class gets none while the main thread
    // has work. Where the idle class is refused, the lowest nice comes closest.
    sched_param param{};
    param.sched_priority = 0;
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

}  // namespace fw
