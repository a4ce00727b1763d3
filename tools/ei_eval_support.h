// What the evaluation tools over the shared EI spectra have in common: the index of true formulas, formulas
// in chemists' notation (a symbol without a count means one atom, unlike the formula text of the library),
// and a throw-away installation folder that holds the built-in atom table.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exit_cleanup.h"
#include "composition/nlpql.h"
#include "eval_paths.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"
#include "spectra/peak_spectrum.h"
#include "spectra/specin.h"

namespace ei_eval {

struct Truth {
  std::string formula;
  uint32_t mass = 0;
  bool ionSeen = false;
};

// Whether the index's nominal mass of a spectrum lies within its peaks; else the row is in error (said on
// the error stream) and its spectrum is not evaluated: beyond the last peak every formula of that mass would
// be a candidate.
inline bool MassWithinPeaks(const char* tool, const spectrum& s, uint32_t mass) {
  if (mass > 0 && mass <= s.highestMass) return true;
  std::fprintf(stderr, "%s: index row %u: nominal mass %u lies beyond the spectrum's highest mass %u\n", tool, s.ident,
               mass, static_cast<unsigned>(s.highestMass));
  return false;
}

// Whether a spectrum read from `file` has peaks; a record the reader took no peak of (a JCAMP-DX block
// whose peaks stand in a form it does not read) is said on the error stream, naming the file and the
// record, and is not evaluated.
inline bool HasPeaks(const char* tool, const std::string& file, const spectrum& s) {
  if (s.highestMass > 0) return true;
  std::fprintf(stderr, "%s: %s, record %u: no peaks read\n", tool, file.c_str(), s.ident);
  return false;
}

// The end of an evaluation that read no usable spectrum: said on the error stream, exit status 1. An
// evaluation of nothing is not a success.
inline int NoUsableSpectrum(const char* tool, const std::string& file) {
  std::fprintf(stderr, "%s: no usable spectrum in %s\n", tool, file.c_str());
  return 1;
}

// index.tsv: ident, accession, licence, formula, nominal mass, molecular ion seen, ...
inline std::map<uint32_t, Truth> ReadIndex(const std::string& path) {
  std::map<uint32_t, Truth> out;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, '\t');) f.push_back(cell);
    if (f.size() < 5) continue;
    Truth t;
    t.formula = f[3];
    t.mass = static_cast<uint32_t>(std::strtoul(f[4].c_str(), nullptr, 10));
    t.ionSeen = f.size() > 5 && f[5] == "1";
    out[static_cast<uint32_t>(std::strtoul(f[0].c_str(), nullptr, 10))] = t;
  }
  return out;
}

// Chemists' notation over the table; false for a symbol the table lacks.
inline bool Parse(atomtab& atoms, const std::string& text, EmpForm& out) {
  out = EmpForm(atoms);
  std::size_t i = 0;
  while (i < text.size()) {
    if (!std::isupper(static_cast<unsigned char>(text[i]))) return false;
    std::string sym(1, text[i++]);
    while (i < text.size() && std::islower(static_cast<unsigned char>(text[i]))) sym += text[i++];
    unsigned n = 0;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      n = n * 10 + static_cast<unsigned>(text[i++] - '0');
      digits = true;
    }
    if (!atoms.has_sym(sym)) return false;
    out.CountOf(sym) += digits ? n : 1;
  }
  out.CalcMass();
  return true;
}

// Whether the run that wrote this marker (its process id) is still alive: a marker left by a run that was
// stopped does not keep the item from being run.
inline bool RunningElsewhere(const std::string& marker) {
  std::ifstream in(marker);
  long pid = 0;
  if (!(in >> pid) || pid <= 0 || pid == getpid()) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Claims an item for this run: writes its marker unless a live run holds it. The test and the writing
// happen under a lock on the folder, so two runs that reach the same item at the same moment (both waiting
// for it, say) cannot both start it. A marker left by a stopped run is taken over.
inline bool Claim(const std::string& marker) {
  const std::string lock = std::filesystem::path(marker).parent_path().string() + "/.claim.lock";
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0644);
  if (fd >= 0) flock(fd, LOCK_EX);
  const bool free = !RunningElsewhere(marker);
  if (free) std::ofstream(marker) << getpid() << "\n";
  if (fd >= 0) close(fd);  // releases the lock
  return free;
}

// How RunEach runs an item: in a thread, which a time limit stops through the stop request the work
// passes to its fits; or in a child process of its own, which a time limit kills. Processes are kept for
// the items whose work cannot take a stop request or holds no bound on its memory (a spectrum's candidate
// enumeration, its classification), and whose work writes tables the tool shares between items.
enum class Launch { kThread, kProcess };

// Runs work(i, stop) for i = 0..count-1 as `launch` says, at most `workers` at a time. An item that runs
// longer than `limit` seconds (0: no limit) is stopped: a thread's stop request is raised and its text
// dropped, a process is killed. The text each item returned, by index; nothing for an item that was
// stopped or failed. `folder` holds the children's result files (processes only).
//
// With a `keep` folder, each result is also stored there under `key(i)` as soon as its item ends, and an
// item whose result is already stored is not run again: an evaluation of hours can be stopped, resumed and
// extended by further runs with the same options, also at the same time (an item another live run has
// started is left to it, and its result taken when it is stored; should that run end without storing it,
// the item is run here). Each finished item is reported on stderr as it ends.
inline std::vector<std::optional<std::string>> RunEach(
    Launch launch, std::size_t count, unsigned workers, double limit, const std::string& folder,
    const std::function<std::string(std::size_t, const std::atomic<int>*)>& work, const std::string& keep = "",
    const std::function<std::string(std::size_t)>& key = {}) {
  std::vector<std::optional<std::string>> results(count);
  auto name = [&](std::size_t i) { return key ? key(i) : std::to_string(i); };
  auto kept = [&](std::size_t i) { return keep + "/" + name(i); };
  auto readAll = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  std::vector<std::size_t> todo;
  if (!keep.empty()) std::filesystem::create_directories(keep);
  for (std::size_t i = 0; i < count; ++i) {
    if (!keep.empty() && std::filesystem::exists(kept(i)))
      results[i] = readAll(kept(i));
    else
      todo.push_back(i);
  }
  if (!keep.empty())
    std::fprintf(stderr, "%zu of %zu items stored in %s, %zu to run\n", count - todo.size(), count, keep.c_str(),
                 todo.size());
  std::size_t finished = 0;
  // A thread's item: its stop request, its text, and whether it has ended.
  struct Slot {
    std::atomic<int> stop{0};
    std::atomic<bool> done{false};
    bool ok = false;
    std::string text;
  };
  struct Running {
    pid_t pid;
    std::size_t index;
    std::chrono::steady_clock::time_point start;
    std::shared_ptr<Slot> slot;
    std::thread thread;
  };
  std::vector<Running> running;
  auto file = [&](std::size_t i) { return folder + "/result." + std::to_string(i); };
  std::size_t nextTodo = 0;
  std::vector<std::size_t> elsewhere;  // items another live run has started
  if (workers == 0) workers = 1;
  while (nextTodo < todo.size() || !running.empty() || !elsewhere.empty()) {
    if (nextTodo == todo.size() && running.size() < workers) {
      for (std::size_t e = 0; e < elsewhere.size();) {
        const std::size_t i = elsewhere[e];
        if (std::filesystem::exists(kept(i))) {
          results[i] = readAll(kept(i));
        } else if (!RunningElsewhere(kept(i) + ".running")) {
          todo.push_back(i);
        } else {
          ++e;
          continue;
        }
        elsewhere.erase(elsewhere.begin() + static_cast<long>(e));
      }
    }
    while (nextTodo < todo.size() && running.size() < workers) {
      const std::size_t next = todo[nextTodo++];
      // Another run on the same folder may have finished it meanwhile, or be running it now.
      if (!keep.empty() && std::filesystem::exists(kept(next))) {
        results[next] = readAll(kept(next));
        continue;
      }
      if (!keep.empty() && !Claim(kept(next) + ".running")) {
        elsewhere.push_back(next);
        continue;
      }
      if (!keep.empty() && std::filesystem::exists(kept(next))) {  // stored between the test and the claim
        results[next] = readAll(kept(next));
        std::error_code ec;
        std::filesystem::remove(kept(next) + ".running", ec);
        continue;
      }
      if (launch == Launch::kThread) {
        auto slot = std::make_shared<Slot>();
        std::thread thread([slot, &work, next] {
          try {
            slot->text = work(next, &slot->stop);
            slot->ok = true;
          } catch (const std::exception&) {
            slot->ok = false;  // reported as a failed item
          }
          slot->done.store(true, std::memory_order_release);
        });
        running.push_back({0, next, std::chrono::steady_clock::now(), slot, std::move(thread)});
        continue;
      }
      std::fflush(stdout);
      std::fflush(stderr);
      const pid_t parent = getpid();
      const pid_t pid = fork();
      if (pid == 0) {
        exit_cleanup::TieToParent(parent);
        const std::string text = work(next, nullptr);
        std::fflush(stdout);
        std::ofstream out(file(next));
        out << text;
        out.close();
        _exit(out ? 0 : 1);  // no destructors: the installation folder belongs to the parent
      }
      if (pid < 0) {
        std::perror("fork");
        std::error_code ec;
        if (!keep.empty()) std::filesystem::remove(kept(next) + ".running", ec);
        continue;
      }
      running.push_back({pid, next, std::chrono::steady_clock::now(), nullptr, std::thread()});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (std::size_t r = 0; r < running.size();) {
      Running& item = running[r];
      int status = 0;
      // A thread's item: "done" once it has ended (its stop, if raised, makes it end soon); a process's when
      // waitpid says so.
      const bool threaded = item.slot != nullptr;
      const bool done = threaded ? item.slot->done.load(std::memory_order_acquire)
                                 : waitpid(item.pid, &status, WNOHANG) != 0;
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - item.start).count();
      const bool succeeded = done && (threaded ? item.slot->ok : WIFEXITED(status) && WEXITSTATUS(status) == 0);
      if (!done && limit > 0 && secs > limit) {
        if (threaded) {
          item.slot->stop.store(1, std::memory_order_relaxed);
          item.thread.join();
        } else {
          kill(item.pid, SIGKILL);
          waitpid(item.pid, &status, 0);
        }
        std::fprintf(stderr, "stopped after %.0f s: item %s\n", secs, name(item.index).c_str());
      } else if (!done) {
        ++r;
        continue;
      } else if (succeeded) {
        if (threaded) item.thread.join();
        const std::size_t i = item.index;
        results[i] = threaded ? item.slot->text : readAll(file(i));
        if (!keep.empty()) {
          // Written aside and renamed, so a stopped run never leaves half a result behind.
          const std::string part = kept(i) + ".part";
          std::ofstream out(part);
          out << *results[i];
          out.close();
          std::error_code renameError;
          if (out) std::filesystem::rename(part, kept(i), renameError);
        }
        std::fprintf(stderr, "[%zu/%zu] item %s done in %.0f s\n", ++finished, todo.size(), name(i).c_str(), secs);
      } else {
        if (item.thread.joinable()) item.thread.join();
        std::fprintf(stderr, "failed: item %s\n", name(item.index).c_str());
      }
      std::error_code ec;
      if (!threaded) std::filesystem::remove(file(item.index), ec);
      if (!keep.empty()) std::filesystem::remove(kept(item.index) + ".running", ec);
      running.erase(running.begin() + static_cast<long>(r));
    }
  }
  return results;
}

// Runs work(i) for i = 0..count-1, each in a child process of its own, as RunEach does.
inline std::vector<std::optional<std::string>> ForkEach(std::size_t count, unsigned workers, double limit,
                                                        const std::string& folder,
                                                        const std::function<std::string(std::size_t)>& work,
                                                        const std::string& keep = "",
                                                        const std::function<std::string(std::size_t)>& key = {}) {
  return RunEach(
      Launch::kProcess, count, workers, limit, folder,
      [&work](std::size_t i, const std::atomic<int>*) { return work(i); }, keep, key);
}

// The match value of every formula of `forms` into its `value`. A high-mass spectrum takes hours for its
// few candidates, one after the other: with several workers they are rated in threads, the fits sharing
// nothing but the spectrum they read. With a `keep` folder each value is kept there under the formula, in
// hex notation so that it reads back as the very float computed, as it ends (so a stopped run resumes from
// the candidates rated; this holds for one worker too).
inline void RateEach(const spectrum& s, std::vector<EmpForm>& forms, unsigned workers, const std::string& keep) {
  if ((workers <= 1 && keep.empty()) || forms.size() <= 1) {
    for (EmpForm& f : forms) matchvalue_clusters(s, f);
    return;
  }
  const std::vector<std::optional<std::string>> values = RunEach(
      Launch::kThread, forms.size(), workers, 0, "",
      [&](std::size_t i, const std::atomic<int>* stop) {
        EmpForm f = forms[i];
        matchvalue_clusters(s, f, stop);
        char text[64];
        std::snprintf(text, sizeof text, "%a", static_cast<double>(f.value));
        return std::string(text);
      },
      keep, [&](std::size_t i) { return forms[i].ToString(); });
  for (std::size_t i = 0; i < forms.size(); ++i) {
    // A formula whose item failed is rated here, so that none goes unrated.
    if (values[i])
      forms[i].value = static_cast<float>(std::strtod(values[i]->c_str(), nullptr));
    else
      matchvalue_clusters(s, forms[i]);
  }
}

// A private installation folder under $TMPDIR (or /tmp) with the built-in atom table, removed when the tool
// ends.
class TempInstallation {
 public:
  // `tool` names the folder and the messages; ok() tells whether the table could be read.
  TempInstallation(const char* tool, const char* pathTag, atomtab& atoms) {
    std::string tmpl = eval_paths::TempTemplate(tool);
    {
      const exit_cleanup::Blocked blocked;
      if (mkdtemp(tmpl.data()) == nullptr) {
        std::fprintf(stderr, "%s: cannot make a folder %s: %s\n", tool, tmpl.c_str(), std::strerror(errno));
        return;
      }
      exit_cleanup::Remember(tmpl);
    }
    root_ = tmpl + "/";
    ms_paths.Init(root_, pathTag);
    ms_paths.continue_fl = true;
    std::filesystem::create_directories(ms_paths.bin_dir);
    ok_ = atoms.read_default();
    if (!ok_) std::fprintf(stderr, "%s: no atom table\n", tool);
  }
  ~TempInstallation() {
    if (root_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    exit_cleanup::Forget(root_.substr(0, root_.size() - 1));
  }
  TempInstallation(const TempInstallation&) = delete;
  TempInstallation& operator=(const TempInstallation&) = delete;
  bool ok() const { return ok_; }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  bool ok_ = false;
};

// Reads the JCAMP file to the spectrum `ident` and answers what `use(spectrum, truth, true formula)`
// answers; "" when the file has no such spectrum. Each child process reads the file again for its own.
template <class Use>
std::string WithSpectrum(atomtab& atoms, const std::string& jdx, uint32_t ident,
                         const std::map<uint32_t, Truth>& truths, Use use) {
  specin reader(atoms, jdx);
  for (spectrum s; reader.read(s);) {
    if (s.ident != ident) continue;
    const Truth& t = truths.at(s.ident);
    EmpForm truth;
    Parse(atoms, t.formula, truth);
    return use(s, t, truth);
  }
  return "";
}

}  // namespace ei_eval
