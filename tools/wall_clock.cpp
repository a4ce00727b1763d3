// wall_clock COMMAND [ARG...]: runs COMMAND and writes "wall SECONDS peak KIB"
// to standard error when it has ended: its wall time, from just before it is
// started to the moment its end is known, and its peak resident memory.
//
// The benches time whole processes with it. A shell timing its own command
// substitution also counts the forks of the shell and of the timer it starts,
// which take milliseconds on some machines: as much as a tenth of a run of
// 30 ms. The command's standard streams are this program's; its exit status
// is this program's (128 + the signal that ended it; 127 when it could not be
// started).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

extern char** environ;

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: wall_clock COMMAND [ARG...]\n", stderr);
    return 127;
  }
  pid_t child = 0;
  const double start = Now();
  const int spawned = posix_spawnp(&child, argv[1], nullptr, nullptr, argv + 1, environ);
  if (spawned != 0) {
    std::fprintf(stderr, "wall_clock: cannot start %s: %s\n", argv[1], std::strerror(spawned));
    return 127;
  }
  int status = 0;
  rusage usage{};
  pid_t ended = 0;
  do {
    ended = wait4(child, &status, 0, &usage);
  } while (ended < 0 && errno == EINTR);
  const double end = Now();
  if (ended < 0) {
    std::fprintf(stderr, "wall_clock: lost %s: %s\n", argv[1], std::strerror(errno));
    return 127;
  }
  // ru_maxrss is in KiB on Linux.
  std::fprintf(stderr, "wall %.6f peak %ld\n", end - start, usage.ru_maxrss);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}
