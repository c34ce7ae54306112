// Real-time (FIFO) scheduling at the top priority.
#include <pthread.h>
#include <sched.h>

#include "system/system.h"

namespace modplayer {

void RaiseThisThreadPriority() {
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace modplayer
