// A forked child that gets ready, tells the parent so through a pipe and then waits for a signal: for tests
// of what a program leaves behind when a signal ends it, synchronised on the pipe, never on the clock.
#pragma once

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace waiting_child {

struct Child {
  pid_t pid = -1;
  char answer = 0;  // what `ready` returned in the child; 0 when the child could not be had
};

// Forks; the child runs `ready`, sends its byte and pauses until a signal ends it.
inline Child Start(const std::function<char()>& ready) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    const char byte = ready();
    if (::write(pipe_fds[1], &byte, 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }
  ::close(pipe_fds[1]);
  Child child;
  child.pid = pid;
  if (pid < 0 || ::read(pipe_fds[0], &child.answer, 1) != 1) child.answer = 0;
  ::close(pipe_fds[0]);
  return child;
}

// Sends `sig` and waits for the child: true when that signal ended it.
inline bool EndBy(const Child& child, int sig) {
  if (child.pid <= 0 || ::kill(child.pid, sig) != 0) return false;
  int status = 0;
  if (::waitpid(child.pid, &status, 0) != child.pid) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

}  // namespace waiting_child
