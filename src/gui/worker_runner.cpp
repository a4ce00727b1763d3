#include "gui/worker_runner.h"

#include <QThread>

#include <exception>
#include <utility>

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
  QMetaObject::invokeMethod(
      &receiver_,
      [this, run, call = std::move(call)] {
        if (run == run_ && close_.load() == 0) call();
      },
      Qt::QueuedConnection);
}

bool WorkerRunner::Start(Job job) {
  if (busy_) return false;
  if (thread_) thread_->wait();
  abort_.store(0);
  close_.store(0);
  const long run = ++run_;
  busy_ = true;
  thread_.reset(QThread::create([this, run, job = std::move(job)] {
    const WorkerContext context(this, run);
    std::string message;
    try {
      message = job(context);
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
      message = "Computation aborted !";
    }
    Post(run, [this, message] {
      busy_ = false;
      if (handlers_.end) handlers_.end(message);
    });
  }));
  thread_->start();
  return true;
}

void WorkerRunner::Abort() { abort_.store(1); }

void WorkerRunner::Close() {
  close_.store(1);
  if (thread_) thread_->wait();
  busy_ = false;
}
