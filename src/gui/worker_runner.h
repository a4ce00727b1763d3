// A long computation on a thread of its own, reporting to its window on the GUI thread.
//
// The window starts a job; the job polls the abort and close flags between steps and reports through its
// WorkerContext: texts (a field number and its text), rows of a result list and, by returning, its end
// message. Every report reaches the window's handlers as a queued call on the GUI thread, in the order the
// job made them; the end message comes after every report of the job. Abort only sets the abort flag.
// Close sets the close flag and waits until the job has returned; reports that had not yet arrived then are
// dropped, so a window can close right after Close. The destructor closes.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QThread;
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
  struct Handlers {
    std::function<void(int field, const std::string& text)> text;
    std::function<void(const std::vector<std::string>& cells)> row;
    std::function<void(const std::string& message)> end;
  };
  // The job's result is its end message. A job that throws ends with the exception's text.
  using Job = std::function<std::string(const WorkerContext&)>;

  explicit WorkerRunner(Handlers handlers);
  ~WorkerRunner();
  WorkerRunner(const WorkerRunner&) = delete;
  WorkerRunner& operator=(const WorkerRunner&) = delete;

  // Starts the job on a new thread; false (and nothing started) while another job runs. GUI thread only.
  bool Start(Job job);
  // True from Start until the job's end message has been handed to the end handler.
  bool Busy() const { return busy_; }
  void Abort();
  // Sets the close flag and returns once the job has returned. GUI thread only.
  void Close();

 private:
  friend class WorkerContext;
  void Post(long run, std::function<void()> call);

  Handlers handlers_;
  QObject receiver_;  // lives on the GUI thread; the queued calls run in its context
  std::unique_ptr<QThread> thread_;
  std::atomic<int> abort_{0};
  std::atomic<int> close_{0};
  long run_ = 0;  // numbers the jobs; reports of an earlier job are dropped
  bool busy_ = false;
};
