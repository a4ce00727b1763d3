/*
 * Runs a job on its own thread and carries its reports to the GUI thread. WorkerContext wraps each
 * report in a call tagged with the job's run number; Post queues it and posts an event, and
 * RunQueued then runs the calls whose number is still current.
 */
#include "gui/worker_runner.h"

#include <QCoreApplication>
#include <QEvent>

#include <exception>
#include <system_error>
#include <utility>

#include "kernel/foundation/messages.h"

bool WorkerContext::ShouldStop() const { return AbortRequested() || CloseRequested(); }
bool WorkerContext::AbortRequested() const { return runner_->abort_.load() != 0; }
bool WorkerContext::CloseRequested() const { return runner_->close_.load() != 0; }

void WorkerContext::Text(int field, std::string text) const {
  WorkerRunner* r = runner_;
  r->Post(run_, [r, field, text = std::move(text)] {
    if (r->handlers_.text) r->handlers_.text(field, text);
  });
}

void WorkerContext::Row(std::vector<std::string> cells) const {
  WorkerRunner* r = runner_;
  r->Post(run_, [r, cells = std::move(cells)] {
    if (r->handlers_.row) r->handlers_.row(cells);
  });
}

void WorkerContext::OnGuiThread(std::function<void()> call) const { runner_->Post(run_, std::move(call)); }

WorkerRunner::WorkerRunner(Handlers handlers) : handlers_(std::move(handlers)) {}

WorkerRunner::~WorkerRunner() { Close(); }

void WorkerRunner::Post(long run, std::function<void()> call) {
  // Made before the call is queued, so that the GUI thread's taking of the queue orders it before the event
  // is read and freed there.
  auto* wake = new QEvent(QEvent::User);
  {
    std::lock_guard lock(queue_mutex_);
    queue_.emplace_back(run, std::move(call));
  }
  QCoreApplication::postEvent(&receiver_, wake);
}

void WorkerRunner::RunQueued() {
  for (;;) {
    std::pair<long, std::function<void()>> next;
    {
      std::lock_guard lock(queue_mutex_);
      if (queue_.empty()) return;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    // Tested outside the lock and for each call, so a handler may call Close, which takes the same
    // mutex, and the remaining calls are dropped.
    if (next.first == run_ && close_.load() == 0) next.second();
  }
}

bool WorkerRunner::Start(Job job) {
  if (busy_) return false;
  // The previous thread has posted its end but is still joinable, and assigning over a joinable
  // std::thread terminates the program.
  if (thread_.joinable()) thread_.join();
  abort_.store(0);
  close_.store(0);
  const long run = ++run_;
  try {
    thread_ = std::thread([this, run, job = std::move(job)] {
      const WorkerContext context(this, run);
      std::string message;
      try {
        const kernel::FatalStopUnwinds unwinds;
        message = job(context);
      } catch (const kernel::FatalStopError& e) {
        message = std::string(kInternalError) + e.what();
      } catch (const std::exception& e) {
        message = e.what();
      } catch (...) {
        message = "Computation aborted !";
      }
      Post(run, [this, message] {
        // Cleared on the GUI thread before the handler runs, so the handler can start the next
        // job.
        busy_ = false;
        if (handlers_.end) handlers_.end(message);
      });
    });
  } catch (const std::system_error&) {
    return false;
  }
  // Not too late even for a job that ends at once: its end call waits for the event loop, after
  // Start has returned.
  busy_ = true;
  return true;
}

void WorkerRunner::Abort() { abort_.store(1); }

void WorkerRunner::Close() {
  // Set before the join, so that a polling job stops early; a job that does not poll blocks the
  // GUI thread until it returns.
  close_.store(1);
  if (thread_.joinable()) thread_.join();
  // The end call that would clear this may be among those dropped below.
  busy_ = false;
  std::lock_guard lock(queue_mutex_);
  queue_.clear();
}
