// The thread list the worker tests count and the GUI test main waits on: a thread that has been joined is no
// longer counted, at once, and a wait for a thread ends with it.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "support/process_threads.h"

namespace {

using testing_support::LiveThreads;
using testing_support::LiveThreadsNamed;
using testing_support::WaitForThreadEnd;

TEST(ProcessThreads, AJoinedThreadIsNoLongerCountedAndAWaitEndsWithIt) {
  const int before = LiveThreads();
  std::mutex mu;
  std::condition_variable cv;
  bool started = false;
  bool release = false;
  pid_t tid = 0;
  std::thread probe([&] {
    pthread_setname_np(pthread_self(), "karven probe");
    std::unique_lock<std::mutex> lock(mu);
    tid = ::gettid();
    started = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return started; });
  }
  EXPECT_EQ(LiveThreads(), before + 1);
  EXPECT_EQ(LiveThreadsNamed("karven probe"), std::vector<pid_t>{tid});
  EXPECT_FALSE(WaitForThreadEnd(tid, std::chrono::milliseconds(0))) << "the thread waits: no wait can see it end";
  {
    const std::lock_guard<std::mutex> lock(mu);
    release = true;
  }
  cv.notify_all();
  probe.join();
  // The thread may still stand in the list, on its way out: it is not counted.
  EXPECT_EQ(LiveThreads(), before);
  EXPECT_TRUE(LiveThreadsNamed("karven probe").empty());
  EXPECT_TRUE(WaitForThreadEnd(tid, std::chrono::seconds(10)));
  EXPECT_TRUE(WaitForThreadEnd(tid, std::chrono::milliseconds(0))) << "a thread that is gone has ended";
}

}  // namespace
