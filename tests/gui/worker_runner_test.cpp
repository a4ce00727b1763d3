#include "gui/worker_runner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/foundation/stack_app.h"
#include "support/temp_dir_test.h"

namespace {

// Fails the test when `body` has not returned within ten seconds; it never bounds how fast anything is.
template <typename F>
void WithinHangGuard(F&& body) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread guard([&] {
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) {
      ADD_FAILURE() << "hang guard: the call did not return within 10 s";
      std::fflush(stderr);
      std::_Exit(1);
    }
  });
  body();
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_all();
  guard.join();
}

TEST(WorkerRunner, CloseReturnsOnlyAfterTheJobsLastWrite) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::promise<void> polling;
    long steps = 0;           // written only by the job
    bool last_write = false;  // plain on purpose: Close must order it before the reads below
    WorkerRunner runner({});
    ASSERT_TRUE(runner.Start([&](const WorkerContext& context) {
      bool told = false;
      while (!context.ShouldStop()) {
        ++steps;
        if (!told) {
          polling.set_value();
          told = true;
        }
      }
      last_write = context.CloseRequested();
      return std::string("Computation aborted !");
    }));
    polling.get_future().wait();
    WithinHangGuard([&] { runner.Close(); });
    EXPECT_TRUE(last_write);
    EXPECT_GE(steps, 1);
    EXPECT_FALSE(runner.Busy());
  }
}

TEST(WorkerRunner, UpdatesArriveInOrderOnTheGuiThreadAndTheEndMessageLast) {
  std::vector<int> texts;
  std::vector<std::string> rows;
  std::string end;
  bool all_on_gui_thread = true;
  QEventLoop loop;
  const QThread* gui = QCoreApplication::instance()->thread();
  auto on_gui = [&] { all_on_gui_thread = all_on_gui_thread && QThread::currentThread() == gui; };
  WorkerRunner runner({
      [&](int field, const std::string& text) {
        on_gui();
        EXPECT_EQ(field, 7);
        texts.push_back(std::stoi(text));
      },
      [&](const std::vector<std::string>& cells) {
        on_gui();
        rows.push_back(cells.at(0));
      },
      [&](const std::string& message) {
        on_gui();
        end = message + " after " + std::to_string(texts.size()) + " texts";
        loop.quit();
      },
  });
  ASSERT_TRUE(runner.Start([](const WorkerContext& context) {
    for (int i = 0; i < 1000; ++i) {
      context.Text(7, std::to_string(i));
      if (i % 100 == 0) context.Row({"row " + std::to_string(i / 100)});
    }
    return std::string("Computation finished");
  }));
  EXPECT_TRUE(runner.Busy());
  EXPECT_FALSE(runner.Start([](const WorkerContext&) { return std::string(); })) << "one job at a time";
  loop.exec();
  EXPECT_TRUE(all_on_gui_thread);
  ASSERT_EQ(texts.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(texts[static_cast<std::size_t>(i)], i);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.back(), "row 9");
  EXPECT_EQ(end, "Computation finished after 1000 texts");
  EXPECT_FALSE(runner.Busy());
}

TEST(WorkerRunner, AbortIsSeenByTheJobAndAThrowingJobEndsWithItsText) {
  std::string end;
  QEventLoop loop;
  WorkerRunner runner({nullptr, nullptr, [&](const std::string& m) {
                         end = m;
                         loop.quit();
                       }});
  std::promise<void> started;
  ASSERT_TRUE(runner.Start([&](const WorkerContext& context) {
    started.set_value();
    while (!context.AbortRequested()) {
    }
    return std::string(context.CloseRequested() ? "closed" : "Computation aborted !");
  }));
  started.get_future().wait();
  runner.Abort();
  loop.exec();
  EXPECT_EQ(end, "Computation aborted !");

  ASSERT_TRUE(runner.Start([](const WorkerContext&) -> std::string { throw std::runtime_error("out of memory"); }));
  loop.exec();
  EXPECT_EQ(end, "out of memory");
}

TEST(WorkerRunner, ReportsNotDeliveredBeforeCloseAreDropped) {
  int texts = 0;
  bool ended = false;
  {
    WorkerRunner runner({[&](int, const std::string&) { ++texts; }, nullptr, [&](const std::string&) { ended = true; }});
    ASSERT_TRUE(runner.Start([](const WorkerContext& context) {
      for (int i = 0; i < 100; ++i) context.Text(1, "x");
      return std::string("Computation finished");
    }));
    runner.Close();
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(texts, 0);
  EXPECT_FALSE(ended);
}

// A kernel invariant broken by the job: an element asked of an empty stack.
std::string ReadAnEmptyStack() {
  STACK_APP<int> stack;
  return std::to_string(stack.Get(1));
}

// A window whose button starts a job and whose label shows how it ended.
class JobWindow : public QWidget {
 public:
  explicit JobWindow(std::function<std::string()> job)
      : runner_({nullptr, nullptr, [this](const std::string& m) {
                   label.setText(QString::fromStdString(m));
                   ++ends;
                   if (loop_ != nullptr) loop_->quit();
                 }}) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&button);
    layout->addWidget(&label);
    QObject::connect(&button, &QPushButton::clicked, this, [this, job] {
      runner_.Start([job](const WorkerContext&) { return job(); });
    });
  }
  // Clicks the button and returns once the job's end reached the label.
  void ClickAndWait() {
    QEventLoop loop;
    loop_ = &loop;
    const int before = ends;
    button.click();
    if (ends == before) loop.exec();
    loop_ = nullptr;
  }
  QPushButton button{"Start"};
  QLabel label;
  int ends = 0;

 private:
  WorkerRunner runner_;
  QEventLoop* loop_ = nullptr;
};

class WorkerRunnerFatalStop : public testing_support::TempDirTest {};

// The broken invariant ends the job, not the program: the window shows the internal error with the stop's
// text, the report is in the error file, and the window starts the next job. Outside a worker of the kit the
// same fault still ends the process with code 2.
TEST_F(WorkerRunnerFatalStop, EndsTheJobWithTheInternalErrorAndTheWindowAnswers) {
  // First, while no window has loaded fonts whose caches the sanitizer would count as leaked at the exit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReadAnEmptyStack(), ::testing::ExitedWithCode(2), "");

  bool fail = true;
  JobWindow window([&fail] { return fail ? ReadAnEmptyStack() : std::string("Computation finished"); });
  window.show();
  WithinHangGuard([&] { window.ClickAndWait(); });
  const std::string text = "STACK_APP::Get(pos) mit falschem\tArgument !";
  EXPECT_EQ(window.label.text().toStdString(), std::string(WorkerRunner::kInternalError) + text);
  EXPECT_EQ(ErrFile(), text + "\n");

  fail = false;
  WithinHangGuard([&] { window.ClickAndWait(); });
  EXPECT_EQ(window.ends, 2);
  EXPECT_EQ(window.label.text().toStdString(), "Computation finished");
}

}  // namespace
