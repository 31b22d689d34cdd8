#include "Platform/Core/BackgroundThread.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace Platform::BackgroundThread {

bool LowerCurrentThreadPriority() {
#if defined(__linux__)
    sched_param param{};
    param.sched_priority = 0;
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0) return true;
    // Linux keeps a nice value per thread: PRIO_PROCESS with the thread's own id.
    const auto threadId = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, threadId, 19) == 0;
#else
    return false;
#endif
}

}  // namespace Platform::BackgroundThread
