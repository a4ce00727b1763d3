// karven_run: one structure-generator run from the command line.
//
//   karven_run [options] (FORMULA | PATH-TO-karven.inp)
//
// A formula such as C6H6 or C2H2Cl2 runs the default record: every element
// with its standard valence, exact counts, GEN_METHOD 1, COMP_MAX unbounded,
// SAVE_MAX 0. A path reads that input file. The options change the record:
//
//   -C DIR   the run folder: the kernel files, "karven.out" and its flags go
//            to DIR; the working folder is left alone
//   -m 1|2   GEN_METHOD: 1 orderly generation, 2 canonical labelling
//   -s N     SAVE_MAX: write up to N structures to "karven.out"
//   -c N     COMP_MAX: stop after N structures (N >= 1, as in an input file)
//   -a       FILTER_AROMATIC_DOUBLETTES
//   -b N     MAX_BOND
//   -q       no progress lines
//   -v       also the node counts of the search at the end, and the passes
//            around fixed substructures
//   -R       keep fixed placements isomorphic to one already used (a check
//            that skipping them loses nothing)
//   -j N     N threads (default: the cores this process may use) compute
//            the run's units of work side by side: concrete formulas, their
//            passes, and shares of the subtrees of large passes; the
//            structures and their order are those of one thread, while the
//            -v node counts add up the units (a shared pass repeats the top
//            of its search in every share)
//   -w FILE  write the record as an input file to FILE instead of running it
//   -h, --help  the option list on the standard output, exit code 0
//
// The job is an input file when it holds a '/' or ends in ".inp", else a
// formula. Progress goes to the standard error stream at interim returns (at
// most every 0.2 s), also while the end of the run waits for the reader of
// "karven.out" (on a terminal as one line that the next count overwrites,
// elsewhere as whole lines); a run whose buffer of saved structures is full
// while the reader holds "karven.out" pauses and says so; at the end the standard output gets "structures: N" and
// "seconds: S", and "stopped at COMP_MAX" when the run stopped there; with -v
// the node counts of the search follow. The exit code is 0 for a run that
// ended normally, 1 when the input was refused (the reasons this run left in
// "karven.wrn" are shown), the run failed or was interrupted (SIGINT,
// SIGTERM: the run ends through its failure path), 3 for a usage error.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/foundation/run_folder.h"
#include "kernel/input/default_record.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/generator/generator_run.h"
#include "kernel/generator/sd_output.h"
#include "kernel/input/inputfile40.h"
#include "kernel/substructure/substr_test_loader.h"

namespace {

constexpr int kUsageError = 3;

// Raised by the handler, read by the run inside its long steps as well.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores without a lock");

void OnSignal(int sig) { g_signal.store(sig, std::memory_order_relaxed); }

// The run folder, for the memory handler too.
std::string g_run_dir = ".";

// Without SA_RESTART: a wait or sleep in progress returns at once. Set
// before anything that can take time; a signal its starter left blocked (and
// perhaps pending) is let through now, so that it ends the run with a message.
void CatchTerminationSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigset_t both;
  sigemptyset(&both);
  sigaddset(&both, SIGINT);
  sigaddset(&both, SIGTERM);
  sigprocmask(SIG_UNBLOCK, &both, nullptr);
}

bool Signalled() { return g_signal.load(std::memory_order_relaxed) != 0; }

int Interrupted(int32_t unwritten) {
  std::fprintf(stderr, "karven_run: interrupted; %d saved structures were not written\n", static_cast<int>(unwritten));
  return 1;
}

// A job names an input file only by its form, never because a file of that
// name happens to lie in the working folder.
bool IsInputPath(const std::string& job) {
  return job.find('/') != std::string::npos ||
         (job.size() >= 4 && job.compare(job.size() - 4, 4, ".inp") == 0);
}

// The whole input file; refuses what is no regular file (a FIFO would block).
bool ReadInputFile(const std::string& path, std::string& text, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = "no regular file";
    return false;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

constexpr const char* kUsageLine =
    "usage: karven_run [-C DIR] [-m 1|2] [-s SAVE_MAX] [-c COMP_MAX] [-a] [-b MAX_BOND] [-j THREADS] [-q] [-v] [-R] "
    "[-w FILE] "
    "(FORMULA | karven.inp)\n";

// Asked for: the whole option list on the standard output.
int Help() {
  std::fputs(kUsageLine, stdout);
  std::fputs(
      "\n"
      "Runs the structure generator once. A formula such as C6H6 runs the default record (every element\n"
      "with its standard valence, exact counts); a path holding '/' or ending in \".inp\" reads that input file.\n"
      "\n"
      "  -C DIR     the run folder: the kernel files and \"karven.out\" go to DIR\n"
      "  -m 1|2     GEN_METHOD: 1 orderly generation, 2 canonical labelling\n"
      "  -s N       SAVE_MAX: write up to N structures to \"karven.out\"\n"
      "  -c N       COMP_MAX: stop after N structures (N >= 1)\n"
      "  -a         FILTER_AROMATIC_DOUBLETTES\n"
      "  -b N       MAX_BOND (1, 2 or 3)\n"
      "  -j N       compute on N threads (default: the cores this process may use): concrete formulas, their\n"
      "             passes and shares of large passes run side by side; the structures and their order are\n"
      "             those of one thread, the -v node counts are the sums over these units (a shared pass\n"
      "             repeats the top of its search in every share)\n"
      "  -q         no progress lines\n"
      "  -v         also the node counts of the search at the end, and the passes around fixed substructures\n"
      "  -R         keep fixed placements isomorphic to one already used (they are skipped otherwise)\n"
      "  -w FILE    write the record as an input file to FILE instead of running it\n"
      "  -h, --help this text\n"
      "\n"
      "Exit code: 0 a run that ended normally, 1 refused input, a failed or interrupted run, 3 a usage error.\n",
      stdout);
  return 0;
}

int Usage(const char* message) {
  if (message != nullptr) std::fprintf(stderr, "karven_run: %s\n", message);
  std::fputs(kUsageLine, stderr);
  return kUsageError;
}

bool ParseInt(const char* text, long lo, long hi, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value >= lo && value <= hi;
}

std::uintmax_t WarningsSize() {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(kernel::RunPath("karven.wrn"), ec);
  return ec ? 0 : size;
}

void Show(const std::string& text) {
  if (!text.empty()) std::fprintf(stderr, "%s%s", text.c_str(), text.back() == '\n' ? "" : "\n");
}

// What this run added to the report file `name` behind its first `from`
// bytes (earlier refused runs leave theirs in the file).
void ShowReports(const char* name, std::uintmax_t from) {
  std::ifstream in(kernel::RunPath(name), std::ios::binary);
  if (!in) return;
  std::error_code ec;
  // A successful start drops the earlier runs' part of the file.
  if (std::filesystem::file_size(kernel::RunPath(name), ec) < from) from = 0;
  in.seekg(static_cast<std::streamoff>(from));
  std::stringstream text;
  text << in.rdbuf();
  Show(text.str());
}

void ShowWarnings(std::uintmax_t from) { ShowReports("karven.wrn", from); }

// The kernel's reports of a run that failed: its errors (a file that could
// not be written) and its warnings.
void ShowRunReports() {
  ShowReports("karven.err", 0);
  ShowReports("karven.wrn", 0);
}

void PrintCounts(const GEN_CORE_STATISTICS& c) {
  const auto line = [](const char* name, int64_t value) { std::printf("%s: %lld\n", name, static_cast<long long>(value)); };
  line("candidate bonds", c.candidatesTried);
  line("placed bonds", c.placements);
  line("dead placements", c.deadPlacements);
  line("non-canonical placements", c.nonCanonicalPlacements);
  line("canonicity tests", c.canonicityTests);
  line("canonicity failures", c.canonicityFailures);
  line("early tests", c.earlyTests);
  line("early rejections", c.earlyRejections);
  line("exchange rejections", c.exchangeRejections);
  line("canonicity tests taken up", c.testsTakenUp);
  line("entries taken up", c.entriesTakenUp);
  line("early tests taken up", c.earlyTestsTakenUp);
  line("core structures", c.structures);
  line("partial structures looked up", c.partialChecks);
  line("partial structures met before", c.partialRepeats);
  if (c.structures > 0) {
    const double s = static_cast<double>(c.structures);
    std::printf("per core structure: %.2f candidates, %.2f placements, %.3f canonicity failures\n",
                static_cast<double>(c.candidatesTried) / s, static_cast<double>(c.placements) / s,
                static_cast<double>(c.canonicityFailures) / s);
  }
  if (c.placements > 0) {
    const double p = static_cast<double>(c.placements);
    std::printf("dead placements %.1f %%, non-canonical placements %.1f %%\n",
                100.0 * static_cast<double>(c.deadPlacements) / p,
                100.0 * static_cast<double>(c.nonCanonicalPlacements) / p);
  }
}

// Where the workers' time went: the time line of the run (seconds from the
// start of the workers), then per worker its CPU time, the part of it in the
// units it computed (the rest is its walk to them, and set-up), and its waits;
// the subtree counts of the shared passes and the large search tables.
void PrintWorkerTimes(const WORKERS_TIMES& t) {
  if (t.workers.empty()) return;
  double cpu = 0.0, own = 0.0, most = 0.0, idle = 0.0, longest = 0.0, lock = 0.0, core = 0.0;
  int units = 0, parts = 0, subtree_parts = 0, counts = 0;
  for (const WORKER_TIMES& w : t.workers) {
    counts += w.counts;
    cpu += w.cpu;
    lock += w.lock;
    core += w.core_wait;
    own += w.own_cpu;
    most = std::max(most, w.own_cpu);
    longest = std::max(longest, w.longest);
    idle += w.idle;
    units += w.units;
    parts += w.parts;
    subtree_parts += w.subtree_parts;
  }
  std::printf("workers: %d, set up at %.4f s, first unit at %.4f s, last unit read at %.4f s\n",
              static_cast<int>(t.workers.size()), t.setup, t.first_unit, t.end);
  std::printf("worker CPU: %.4f s, in units %.4f s (most on one worker %.4f s, longest unit %.4f s), waiting for "
              "parts %.4f s, for the lock %.4f s, for a core %.4f s; units %d, parts %d (%d within a subtree)\n",
              cpu, own, most, longest, idle, lock, core, units, parts, subtree_parts);
  std::printf("shared passes counted: %d (in %d counts), search tables counted against the budget: %d sets, at most "
              "%.1f MB at once\n",
              t.counted_passes, counts, t.table_sets, static_cast<double>(t.tables_peak) / (1024.0 * 1024.0));
  for (std::size_t k = 0; k < t.workers.size(); ++k) {
    const WORKER_TIMES& w = t.workers[k];
    std::printf("  worker %d: ready %.4f s, done %.4f s, CPU %.4f s, in units %.4f s, waiting for parts %.4f s, "
                "for room %.4f s, for the lock %.4f s, for a core %.4f s, units %d (longest %.4f s), parts %d\n",
                static_cast<int>(k + 1), w.ready, w.finished, w.cpu, w.own_cpu, w.idle, w.room, w.lock, w.core_wait,
                w.units, w.longest, w.parts);
  }
}

}  // namespace

int Main(int argc, char** argv) {
  CatchTerminationSignals();
  // A file-size limit must not end the run in the middle of a record: the
  // write fails with EFBIG instead and takes the path of a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // Files of the input's substructure list must load, not merely open.
  InstallSubstrTestLoader();
  const char* dir = nullptr;
  const char* write_to = nullptr;
  long method = 0, save_max = -1, comp_max = -1, max_bond = -1, threads = 0;
  bool aromatic = false, quiet = false, verbose = false, every_placement = false;
  int opt;
  const option long_options[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  while ((opt = getopt_long(argc, argv, "C:m:s:c:ab:j:qvRw:h", long_options, nullptr)) != -1) {
    switch (opt) {
      case 'h': return Help();
      case 'C': dir = optarg; break;
      case 'm':
        if (!ParseInt(optarg, 1, 2, method)) return Usage("-m takes 1 or 2");
        break;
      case 's':
        if (!ParseInt(optarg, 0, INT32_MAX, save_max)) return Usage("-s takes a count");
        break;
      case 'c':
        // COMP_MAX 0 is no limit to the kernel, and an input file refuses it.
        if (!ParseInt(optarg, 1, INT32_MAX, comp_max)) return Usage("-c takes a count of at least 1");
        break;
      case 'b':
        if (!ParseInt(optarg, 1, 3, max_bond)) return Usage("-b takes 1, 2 or 3");
        break;
      case 'j':
        if (!ParseInt(optarg, 1, 1024, threads)) return Usage("-j takes a thread count from 1 to 1024");
        break;
      case 'a': aromatic = true; break;
      case 'q': quiet = true; break;
      case 'v': verbose = true; break;
      case 'R': every_placement = true; break;
      case 'w': write_to = optarg; break;
      default: return Usage(nullptr);
    }
  }
  if (optind != argc - 1) return Usage("one formula or input file expected");
  const std::string job = argv[optind];
  // The kernel's files of this run, the warnings of the input reader among
  // them, go to the run folder; the job and -w name files as seen from here.
  if (dir != nullptr) {
    struct stat st {};
    const char* why = stat(dir, &st) != 0 ? std::strerror(errno) : !S_ISDIR(st.st_mode) ? "no folder" : nullptr;
    if (why != nullptr) {
      std::fprintf(stderr, "karven_run: cannot run in %s: %s\n", dir, why);
      return 1;
    }
    g_run_dir = dir;
  }
  const kernel::RunFolderScope run_folder(g_run_dir);

  const std::uintmax_t old_warnings = WarningsSize();
  auto record = std::make_unique<INPUTFILE40>();
  if (IsInputPath(job)) {
    std::string text, error;
    if (!ReadInputFile(job, text, error)) {
      std::fprintf(stderr, "karven_run: cannot read %s: %s\n", job.c_str(), error.c_str());
      return 1;
    }
    std::istringstream in(text);
    if (!INPUTFILE40::LeseFile(in, *record)) {
      ShowWarnings(old_warnings);
      std::fprintf(stderr, "karven_run: %s is no readable input file\n", job.c_str());
      return 1;
    }
  } else if (std::string error; !DefaultRecord(job, *record, error)) {
    return Usage(error.c_str());
  }
  if (method != 0) record->gen_method = static_cast<uint8_t>(method);
  if (save_max >= 0) record->save_max = static_cast<int32_t>(save_max);
  if (comp_max >= 0) record->comp_max = static_cast<int32_t>(comp_max);
  if (max_bond > 0) record->max_bond = static_cast<int8_t>(max_bond);
  if (aromatic) record->filter_aromatic_doublettes = true;
  if (write_to != nullptr) {
    std::ofstream out(write_to, std::ios::binary | std::ios::trunc);
    if (!INPUTFILE40::SchreibeFile(out, *record) || !out.flush()) {
      std::fprintf(stderr, "karven_run: cannot write %s\n", write_to);
      return 1;
    }
    return 0;
  }

  // A signal that came while the input was read ends the run before it starts.
  if (Signalled()) return Interrupted(0);
  GeneratorRun run;
  GeneratorRunOptions options;
  options.every_placement = every_placement;
  options.stop_request = &g_signal;
  options.threads = threads > 0 ? static_cast<int>(threads) : UsableCores();
  // Only the count and "karven.out" are shown: no structure is read here.
  options.count_only = true;
  // The time line of -v tells the CPU time of the units too.
  options.time_worker_units = verbose;
  options.run_dir = g_run_dir;
  if (!run.Start(*record, options)) {
    Show(run.StartErrors());
    if (run.RunFolderFailed()) {
      std::fputs("karven_run: the run failed\n", stderr);
      return 1;
    }
    ShowWarnings(old_warnings);
    std::fputs("karven_run: the input was refused\n", stderr);
    return 1;
  }
  // On a terminal the count overwrites itself on one line; anywhere else
  // (a pipe, a log file) every report is a line of its own.
  const bool terminal = isatty(STDERR_FILENO) == 1;
  int32_t shown_count = -1;
  float shown_seconds = 0.0f;
  int32_t count = 0;
  float seconds = 0.0f;
  bool waiting_shown = false;
  bool paused_shown = false;
  bool line_open = false;
  int32_t unwritten = 0;
  bool interrupted = false;
  const auto show_count = [&] {
    std::fprintf(stderr, terminal ? "\r%d structures, %.1f s" : "%d structures, %.1f s\n", static_cast<int>(count),
                 static_cast<double>(seconds));
    shown_count = count;
    shown_seconds = seconds;
    line_open = terminal;
  };
  // The driver's state behind the run's interim points and figures.
  const GEN_DRIVER* driver = &run.Driver();
  for (;;) {
    if (Signalled()) {
      unwritten = run.Cancel();
      interrupted = true;
      break;
    }
    const GeneratorRun::Event event = run.Next();
    if (event != GeneratorRun::Event::kStructure && event != GeneratorRun::Event::kInterim) break;
    if (event != GeneratorRun::Event::kInterim || quiet) continue;
    if (driver->paused_for_reader) {
      if (!paused_shown) {
        std::fprintf(stderr,
                     "%sgeneration paused: the reader of karven.out holds it (.karvenr is not 0) and %d structures "
                     "wait to be written\n",
                     line_open ? "\n" : "", static_cast<int>(driver->out.Buffered()));
        paused_shown = true;
        line_open = false;
      }
      continue;
    }
    if (paused_shown) {
      std::fputs("generation goes on\n", stderr);
      paused_shown = false;
    }
    if (driver->waiting_for_reader) {
      if (!waiting_shown) {
        std::fprintf(stderr, "%swaiting for the reader of karven.out (.karvenr is not 0): %d structures to write\n",
                     line_open ? "\n" : "", static_cast<int>(driver->out.Buffered()));
        waiting_shown = true;
        line_open = false;
      }
      continue;
    }
    run.Statistics(&count, &seconds);
    if (count != shown_count || seconds != shown_seconds) show_count();
  }
  if (!quiet && (shown_count >= 0 || waiting_shown)) {
    // A short run shows only its first interim count; the last report is the final one.
    run.Statistics(&count, &seconds);
    if (count != shown_count || seconds != shown_seconds || waiting_shown) show_count();
    if (line_open) std::fputc('\n', stderr);
  }
  std::printf("structures: %d\nseconds: %.3f\n", static_cast<int>(run.Accepted()), run.Seconds());
  if (driver->ok && driver->stopped_at_comp_max) std::printf("stopped at COMP_MAX\n");
  if (verbose) {
    // The time line first: the counts after it are those of any thread count.
    PrintWorkerTimes(driver->WorkerTimes());
    PrintCounts(driver->RunCounts());
    std::printf("concrete formulas: %d\nfixed placements: %d\nfixed placements skipped: %d\n"
                "group member pass sets: %d\n",
                static_cast<int>(driver->formulas), static_cast<int>(driver->fixed_placements),
                static_cast<int>(driver->fixed_placements_skipped), static_cast<int>(driver->fixed_group_passes));
  }
  if (interrupted) {
    ShowRunReports();
    return Interrupted(unwritten);
  }
  if (run.Next() == GeneratorRun::Event::kFailed) {
    ShowRunReports();
    std::fputs("karven_run: the run failed\n", stderr);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  // A run too large for the memory at hand fails like any other run: with a
  // message, the exit code 1, and the reader's flag lowered.
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    const std::string flag = kernel::PathIn(g_run_dir, ".karvenw");
    if (ReadFlagFile(flag.c_str()) != 0) WriteFlagFile(flag.c_str(), "0\n");
    std::fputs("karven_run: not enough memory for this run\n", stderr);
    return 1;
  }
}
