// The main of every GUI test binary: one QApplication on the offscreen platform (unless QT_QPA_PLATFORM
// says otherwise), started as the programs start theirs, and a watchdog per test; once the application is
// gone, it waits for the threads of Qt's pools to end before the leak check at exit. With KARVEN_TEST_GERMAN
// set, the whole run happens under de_DE.UTF-8, which the environment names before QApplication reads it;
// exit status 77 (skipped) when that locale can be neither found nor made. No death tests: a forked child
// of a process with a QApplication and its threads is not safe to run on.
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/gui_start.h"
#include "support/german_locale.h"
#include "support/gui_watchdog.h"
#include "support/process_threads.h"

namespace {

// Qt's pools of worker threads (the raster engine fills large areas on one) end with the application, but each
// thread lets go of its thread data last of all, on its way out, after the application has stopped waiting for
// it. The leak check at exit would count that data as lost if it ran first: the kernel tells when each of them
// (Qt names them "Thread (pooled)"; other threads, such as a D-Bus connection's that lives to the end of the
// process, are not waited for) has ended. After ten seconds for one, the check runs as it did before.
void WaitForPoolThreadsToEnd() {
  for (const pid_t tid : testing_support::LiveThreadsNamed("Thread (pooled)"))
    testing_support::WaitForThreadEnd(tid, std::chrono::seconds(10));
}

// The tests, with the application alive: it is gone when this returns.
int RunTests(int argc, char** argv) {
  QApplication app(argc, argv);
  StartGuiKit();
  ::testing::InitGoogleTest(&argc, argv);

  long seconds = 120;
  if (const char* limit = std::getenv("KARVEN_GUI_WATCHDOG_SECONDS")) seconds = std::max(1L, std::atol(limit));
  auto* watchdog = new testing_support::GuiWatchdog(std::chrono::seconds(seconds));
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  listeners.Append(watchdog);
  const int rc = RUN_ALL_TESTS();
  listeners.Release(watchdog);
  delete watchdog;
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  const char* german = std::getenv("KARVEN_TEST_GERMAN");
  if (german != nullptr && *german != '\0') {
    std::string why;
    if (!testing_support::EnterGermanCLocale(&why)) {
      std::printf("skipped: de_DE.UTF-8 locale unavailable: %s\n", why.c_str());
      return 77;
    }
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int rc = RunTests(argc, argv);
  WaitForPoolThreadsToEnd();
  return rc;
}

// Qt's printing support loads p11-kit (through CUPS), whose initialisation keeps a copy of the locale name it
// never frees when the locale is not "C" (newlocale, argz_add_sep): a leak of the system library, not ours. The
// sanitizer's fast unwinding stops inside the C library, so the leak is also known by its allocating function,
// which no code of ours calls.
extern "C" const char* __lsan_default_suppressions() { return "leak:libp11-kit.so\nleak:argz_add_sep\n"; }
