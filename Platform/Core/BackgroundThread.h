// Scheduling for threads that do background work (a hint's search): such a thread asks to run
// only on time no other thread of the machine wants, so that the frame's threads (the main thread
// and the software renderer's workers, which use every core) never wait for it.
#pragma once

namespace Platform::BackgroundThread {

// Lowers the calling thread to the idle scheduling class (Linux SCHED_IDLE), or, where that is
// refused, to the lowest nice value. False when neither could be set; the thread then runs as it
// was, which is correct, only less polite.
bool LowerCurrentThreadPriority();

}  // namespace Platform::BackgroundThread
