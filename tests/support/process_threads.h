// The threads of the test process, as the kernel lists them in /proc/self/task.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

// The threads of the process that still run code of their own. A thread whose end has begun in the kernel (its
// PF_EXITING flag) has run its last user code, its thread-local data let go, but it stays in the list for a
// moment, also after a join has returned: it is not counted.
int LiveThreads();

// The ids of those threads whose name (as pthread_setname_np or Qt gives it) is `name`.
std::vector<pid_t> LiveThreadsNamed(const std::string& name);

// Waits until thread `tid` of the process has ended, for at most `guard`; true once it has (or was gone).
// The kernel tells it (a thread's pidfd, Linux 6.9 on); an older kernel, which cannot, has the thread's state
// looked at every millisecond instead.
bool WaitForThreadEnd(pid_t tid, std::chrono::milliseconds guard);

}  // namespace testing_support
