// A long computation on a thread of its own, reporting to its window on the GUI thread.
//
// The job runs on a std::thread rather than a QThread: Qt's own locks are invisible to ThreadSanitizer, and
// with a QThread the join of Close would be too, so that a sanitizer run could not show that Close orders
// the job's last writes before what the window does next. The job may still make QObjects; Qt adopts the
// thread.
//
// The window starts a job; the job polls the abort and close flags between steps and reports through its
// WorkerContext: texts (a field number and its text), rows of a result list and, by returning, its end
// message. A fatal stop in the job (a broken invariant of the code it runs) unwinds the job alone: it ends
// with "Internal error: " and the stop's text, and the window lives on. Every report reaches the window's handlers as a queued call on the GUI thread, in the order the
// job made them; the end message comes after every report of the job. Abort only sets the abort flag.
// Close sets the close flag and waits until the job has returned; reports that had not yet arrived then are
// dropped, so a window can close right after Close. The destructor closes.
#pragma once

#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class WorkerRunner;

class WorkerContext {
 public:
  // True once Abort or Close was asked for: the job should stop at its next step.
  bool ShouldStop() const;
  bool AbortRequested() const;
  bool CloseRequested() const;

  void Text(int field, std::string text) const;
  void Row(std::vector<std::string> cells) const;
  // Any other call to run on the GUI thread, in order with the reports.
  void OnGuiThread(std::function<void()> call) const;

 private:
  friend class WorkerRunner;
  WorkerContext(WorkerRunner* runner, long run) : runner_(runner), run_(run) {}
  WorkerRunner* runner_;
  long run_;
};

class WorkerRunner {
 public:
  static constexpr const char* kInternalError = "Internal error: ";
  struct Handlers {
    std::function<void(int field, const std::string& text)> text;
    std::function<void(const std::vector<std::string>& cells)> row;
    std::function<void(const std::string& message)> end;
  };
  // The job's result is its end message. A job that throws ends with the exception's text; a fatal stop
  // ends it with kInternalError and the stop's text.
  using Job = std::function<std::string(const WorkerContext&)>;

  explicit WorkerRunner(Handlers handlers);
  ~WorkerRunner();
  WorkerRunner(const WorkerRunner&) = delete;
  WorkerRunner& operator=(const WorkerRunner&) = delete;

  // Starts the job on a new thread; false (and nothing started) while another job runs, or when no thread
  // can be made. GUI thread only.
  bool Start(Job job);
  // True from Start until the job's end message has been handed to the end handler.
  bool Busy() const { return busy_; }
  void Abort();
  // Sets the close flag and returns once the job has returned. GUI thread only.
  void Close();

 private:
  friend class WorkerContext;
  // Lives on the GUI thread; each event posted to it runs the calls queued so far.
  class Receiver : public QObject {
   public:
    explicit Receiver(WorkerRunner* runner) : runner_(runner) {}

   protected:
    void customEvent(QEvent*) override { runner_->RunQueued(); }

   private:
    WorkerRunner* runner_;
  };

  // Any thread: queues the call and wakes the GUI thread.
  void Post(long run, std::function<void()> call);
  // GUI thread: runs the queued calls of the current job in order, unless it was closed.
  void RunQueued();

  Handlers handlers_;
  Receiver receiver_{this};
  // The calls pass through this queue rather than inside Qt's events, so that every hand-over between the
  // threads goes through a standard mutex, which ThreadSanitizer sees.
  std::mutex queue_mutex_;
  std::deque<std::pair<long, std::function<void()>>> queue_;
  std::thread thread_;
  std::atomic<int> abort_{0};
  std::atomic<int> close_{0};
  long run_ = 0;  // numbers the jobs; reports of an earlier job are dropped
  bool busy_ = false;
};
