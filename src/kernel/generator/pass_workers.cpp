#include "kernel/generator/pass_workers.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/files/molecule_record.h"
#include "kernel/foundation/messages.h"
#include "kernel/foundation/one_based.h"
#include "kernel/foundation/run_folder.h"

namespace {

constexpr uint8_t kPassRecord = 'P';
constexpr uint8_t kStructure = 'S';
// A structure followed by its 2D coordinates.
constexpr uint8_t kLaidOut = 'T';
// How long the consumer waits for a worker before it returns an interim
// point, so that its caller can show progress and take an abort.
constexpr auto kConsumerWait = std::chrono::milliseconds(50);
// Interim points of a worker between two hand-overs of what the formula
// being read has so far.
constexpr int kInterimsPerHandOver = 256;

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>((v >> (8 * k)) & 0xff));
}

uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
  return v;
}

bool WriteAll(int fd, const uint8_t* data, std::size_t n, int64_t offset) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, data, n, static_cast<off_t>(offset));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
    offset += w;
  }
  return true;
}

bool ReadAll(int fd, uint8_t* data, std::size_t n, int64_t offset) {
  while (n > 0) {
    const ssize_t r = ::pread(fd, data, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    data += r;
    n -= static_cast<std::size_t>(r);
    offset += r;
  }
  return true;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds the calling thread has waited, runnable, for a core (the third
// figure of its scheduler statistics is not needed); 0 when the system keeps none.
double ThreadCoreWaitSeconds() {
  const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0.0;
  char text[128];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 0.0;
  text[n] = '\0';
  // "<ns on a core> <ns waiting for one> <time slices>"
  char* end = nullptr;
  std::strtoull(text, &end, 10);
  if (end == text || *end != ' ') return 0.0;
  const char* wait = end + 1;
  const unsigned long long ns = std::strtoull(wait, &end, 10);
  if (end == wait) return 0.0;
  return 1e-9 * static_cast<double>(ns);
}

// A thread that sleeps on a virtual machine can take a hundred microseconds
// and more to be woken again, far longer than the pool's lock is held or a
// busy worker takes to hand over a part: a waiting worker with a core of its
// own first looks again and again for this long.
constexpr double kSpinSeconds = 25e-6;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Whether `done()` came true within kSpinSeconds of `since` (steady
// seconds); it is asked at growing intervals, so that spinning threads do not
// crowd the line they look at.
template <class Done>
bool SpinUntil(double since, Done done) {
  const double until = since + kSpinSeconds;
  int pauses = 1;
  for (;;) {
    if (done()) return true;
    for (int k = 0; k < pauses; ++k) CpuRelax();
    if (pauses < 64) {
      pauses *= 2;
    } else if (SteadySeconds() >= until) {
      return done();
    }
  }
}

double ThreadCpuSeconds() {
  timespec ts{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0.0;
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

}  // namespace

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

PASS_WORKERS::PASS_WORKERS() = default;
PASS_WORKERS::~PASS_WORKERS() { Stop(); }

double PASS_WORKERS::Since() const { return SteadySeconds() - start_s_; }

WORKERS_TIMES PASS_WORKERS::Times() const {
  std::lock_guard<std::mutex> lock(mu_);
  return times_;
}

// ---- Worker side.

int PASS_SINK::Claim() {
  claimed_ = pool_.next_ticket_.fetch_add(1, std::memory_order_relaxed);
  return claimed_;
}

void PASS_SINK::EndUnitClock() {
  if (unit_cpu_ < 0.0) return;
  const double spent = ThreadCpuSeconds() - unit_cpu_;
  times_.own_cpu += spent;
  times_.longest = std::max(times_.longest, spent);
  unit_cpu_ = -1.0;
}

std::unique_lock<std::mutex> PASS_SINK::LockPool() {
  std::unique_lock<std::mutex> lock(pool_.mu_, std::try_to_lock);
  if (!lock.owns_lock()) Relock(lock);
  return lock;
}

void PASS_SINK::Relock(std::unique_lock<std::mutex>& lock) {
  if (lock.try_lock()) return;
  const double since = SteadySeconds();
  if (!pool_.spin_ || !SpinUntil(since, [&] { return lock.try_lock(); })) lock.lock();
  times_.lock += SteadySeconds() - since;
}

void PASS_SINK::BeginFormula(int ticket, bool formulaHead) {
  EndUnitClock();
  if (pool_.time_units_) unit_cpu_ = ThreadCpuSeconds();
  ++times_.units;
  ticket_ = ticket;
  if (ticket == claimed_) claimed_ = 0;
  pending_part_ = 0;
  last_pass_ = -1;
  block_.clear();
  block_count_ = 0;
  // The unit's channel, with room for a block, is made before the lock is
  // taken: an allocation may touch a fresh page, and a page fault costs tens
  // of microseconds here, which every other worker would wait through.
  if (spare_.empty()) spare_.try_emplace(0).first->second.blocks.reserve(1);
  auto node = spare_.extract(spare_.begin());
  node.key() = ticket;
  bool wake;
  {
    std::unique_lock<std::mutex> lock = LockPool();
    // A part's channel exists already (it was split off before it began).
    auto inserted = pool_.channels_.insert(std::move(node));
    PASS_WORKERS::Channel& c = inserted.position->second;
    c.formula_head = formulaHead;
    c.begun = true;
    if (pool_.times_.first_unit < 0.0) pool_.times_.first_unit = pool_.Since();
    // A consumer reading a unit looks for the next one once that is done.
    wake = !pool_.head_open_;
    lock.unlock();
    if (!inserted.inserted) spare_.insert(std::move(inserted.node));
  }
  if (wake) pool_.consumer_cv_.notify_all();
}

void PASS_SINK::NoFormula(int units, bool failed) {
  ticket_ = 0;
  const std::unique_lock<std::mutex> lock = LockPool();
  // Every worker that finds no more work walks to the end; a failed
  // enumeration fails at the same place in every walk.
  if (pool_.last_formula_ < 0 || units < pool_.last_formula_) {
    pool_.last_formula_ = units;
    pool_.end_failed_ = failed;
  }
  pool_.consumer_cv_.notify_all();
}

void PASS_SINK::EndFormula(const FORMULA_TOTALS& totals) {
  if (ticket_ == 0) return;
  Publish(&totals);
  ticket_ = 0;
  EndUnitClock();
}

void PASS_SINK::FailFormula() {
  // A part taken, or the unit claimed, fails before the walk reached it:
  // the consumer waits for it. A claimed unit beyond the run's last one
  // fails the run at its end.
  const int unit = ticket_ != 0 ? ticket_ : pending_part_ != 0 ? pending_part_ : claimed_;
  if (ticket_ != 0) Publish(nullptr);
  EndUnitClock();
  const std::unique_lock<std::mutex> lock = LockPool();
  pool_.worker_failed_ = true;
  // Workers waiting for a count that the failed worker owed count themselves.
  if (pool_.count_waiting_ > 0) pool_.walk_cv_.notify_all();
  if (unit != 0) {
    PASS_WORKERS::Channel& c = pool_.channels_[unit];
    c.begun = true;
    c.failed = true;
    c.done = true;
  }
  ticket_ = 0;
  claimed_ = 0;
  pending_part_ = 0;
  pool_.consumer_cv_.notify_all();
}

bool PASS_SINK::PartWanted() const {
  return pool_.eager_parts_ || pool_.idle_.load(std::memory_order_relaxed) > 0;
}

bool PASS_SINK::OfferPart(Part offered) {
  PASS_WORKERS& p = pool_;
  // One part per waiting worker: the busy workers that see one waiting at
  // the same time do not all queue for the lock to learn that one of them
  // has served it.
  if (!p.eager_parts_ &&
      p.idle_.load(std::memory_order_relaxed) <= p.parts_waiting_.load(std::memory_order_relaxed))
    return false;
  // Nor do they queue behind each other: a worker that finds the lock taken
  // offers at a later interim point, if a worker still waits then (a pool
  // that splits at every interim point waits for it).
  const std::unique_lock<std::mutex> lock =
      p.eager_parts_ ? LockPool() : std::unique_lock<std::mutex>(p.mu_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  if (ticket_ == 0 || p.stop_.load(std::memory_order_relaxed)) return false;
  if (!p.eager_parts_ && p.idle_.load(std::memory_order_relaxed) <= static_cast<int>(p.parts_.size())) return false;
  const int unit = p.next_part_++;
  PASS_WORKERS::Channel& mine = p.channels_[ticket_];
  PASS_WORKERS::Channel& part = p.channels_[unit];
  part.formula_head = false;
  // Parts split off this unit before hold later subtrees: the new one goes first.
  part.follow = mine.follow;
  mine.follow = unit;
  offered.unit = unit;
  p.parts_.push_back(std::move(offered));
  p.parts_waiting_.store(static_cast<int>(p.parts_.size()), std::memory_order_relaxed);
  // A spinning worker looks at the parts under the lock before it sleeps.
  if (p.parts_spinning_ < static_cast<int>(p.parts_.size())) p.parts_cv_.notify_one();
  return true;
}

bool PASS_SINK::TakePart(Part& part) {
  PASS_WORKERS& p = pool_;
  std::unique_lock<std::mutex> lock = LockPool();
  const double since = p.Since();
  --p.busy_;
  p.idle_.fetch_add(1, std::memory_order_relaxed);
  if (p.busy_ == 0) p.parts_cv_.notify_all();
  p.consumer_cv_.notify_all();
  bool taken = false;
  bool spun = false;
  for (;;) {
    if (p.stop_.load(std::memory_order_relaxed)) break;
    if (!p.parts_.empty()) {
      part = std::move(p.parts_.front());
      p.parts_.pop_front();
      p.parts_waiting_.store(static_cast<int>(p.parts_.size()), std::memory_order_relaxed);
      pending_part_ = part.unit;
      ++p.busy_;
      taken = true;
      break;
    }
    // Only a worker that searches can split off a part.
    if (p.busy_ == 0) break;
    // Between two sleeps a worker looks for a part without the lock for a
    // while: most parts come within tens of microseconds.
    if (p.spin_ && !spun) {
      spun = true;
      ++p.parts_spinning_;
      lock.unlock();
      SpinUntil(SteadySeconds(), [&] {
        return p.parts_waiting_.load(std::memory_order_relaxed) > 0 || p.stop_.load(std::memory_order_relaxed) != 0;
      });
      Relock(lock);
      --p.parts_spinning_;
      continue;
    }
    spun = false;
    p.parts_cv_.wait(lock);
  }
  p.idle_.fetch_sub(1, std::memory_order_relaxed);
  times_.idle += p.Since() - since;
  if (taken) {
    ++times_.parts;
    if (!part.after.empty()) ++times_.subtree_parts;
  }
  return taken;
}

namespace {

// An entry of the table of subtree counts: 0 for none, else the count and the depth.
int64_t SubtreeEntry(int64_t count, int depth) { return ((count + 1) << 8) | (depth & 0xff); }

}  // namespace

bool PASS_WORKERS::ConsumerAt(int unit) const {
  if (head_open_) return head_ == unit;
  return unit == (head_follow_ == 0 ? head_ticket_ + 1 : head_follow_);
}

int64_t PASS_WORKERS::BlockSubtrees(int index, int& depth) const {
  const std::atomic<int64_t>* block =
      subtree_blocks_[static_cast<std::size_t>(index / kSubtreeBlock)].load(std::memory_order_acquire);
  if (block == nullptr) return -1;
  const int64_t entry = block[index % kSubtreeBlock].load(std::memory_order_acquire);
  if (entry == 0) return -1;
  depth = static_cast<int>(entry & 0xff);
  return (entry >> 8) - 1;
}

int64_t PASS_SINK::KnownSubtrees(int pass, int& depth, bool wait) {
  PASS_WORKERS& p = pool_;
  const int index = pass - 1;
  const bool in_blocks = index >= 0 && index < PASS_WORKERS::kSubtreeBlock * PASS_WORKERS::kSubtreeBlocks;
  if (in_blocks) {
    const int64_t count = p.BlockSubtrees(index, depth);
    if (count >= 0 || !wait) return count;
  }
  std::unique_lock<std::mutex> lock = LockPool();
  for (;;) {
    int64_t count = -1;
    if (in_blocks) {
      count = p.BlockSubtrees(index, depth);
    } else if (const auto it = p.subtree_counts_.find(pass); it != p.subtree_counts_.end()) {
      depth = it->second.depth;
      count = it->second.count;
    }
    if (count >= 0 || !wait || p.stop_.load(std::memory_order_relaxed) || p.worker_failed_) return count;
    ++p.count_waiting_;
    p.walk_cv_.wait(lock);
    --p.count_waiting_;
  }
}

void PASS_SINK::TellSubtrees(int pass, int64_t count, int depth) {
  PASS_WORKERS& p = pool_;
  ++times_.counts;
  const int index = pass - 1;
  if (index >= 0 && index < PASS_WORKERS::kSubtreeBlock * PASS_WORKERS::kSubtreeBlocks) {
    // Made before the lock is taken, in case it is needed: its pages are
    // touched here, not while the other workers wait. (A block, once there,
    // stays while workers run: one missing now is still missing or made by
    // another worker under the lock.)
    const std::size_t b = static_cast<std::size_t>(index / PASS_WORKERS::kSubtreeBlock);
    std::unique_ptr<std::atomic<int64_t>[]> fresh;
    if (p.subtree_blocks_[b].load(std::memory_order_acquire) == nullptr)
      fresh = std::make_unique<std::atomic<int64_t>[]>(PASS_WORKERS::kSubtreeBlock);
    const std::unique_lock<std::mutex> lock = LockPool();
    std::atomic<int64_t>* block = p.subtree_blocks_[b].load(std::memory_order_relaxed);
    if (block == nullptr) {
      block = fresh.get();
      p.subtree_storage_.push_back(std::move(fresh));
      p.subtree_blocks_[b].store(block, std::memory_order_release);
    }
    // The first count told stands (every worker counts the same).
    std::atomic<int64_t>& entry = block[index % PASS_WORKERS::kSubtreeBlock];
    if (entry.load(std::memory_order_relaxed) == 0) {
      entry.store(SubtreeEntry(count, depth), std::memory_order_release);
      ++p.times_.counted_passes;
    }
    if (p.count_waiting_ > 0) p.walk_cv_.notify_all();
    return;
  }
  const std::unique_lock<std::mutex> lock = LockPool();
  if (p.subtree_counts_.try_emplace(pass, PASS_WORKERS::Subtrees{count, depth}).second) ++p.times_.counted_passes;
  if (p.count_waiting_ > 0) p.walk_cv_.notify_all();
}

bool PASS_SINK::TracksTables(std::size_t bytes) const {
  return bytes > PASS_WORKERS::kTableMemory / static_cast<std::size_t>(std::max(Workers(), 1));
}

bool PASS_SINK::HoldTables(std::size_t bytes, int64_t readOrder, int unit) {
  PASS_WORKERS& p = pool_;
  std::unique_lock<std::mutex> lock = LockPool();
  const auto mine = p.tables_waiting_.insert(readOrder);
  bool held = false;
  for (;;) {
    if (p.stop_.load(std::memory_order_relaxed)) break;
    // One set of tables is always allowed, however large; the worker the
    // consumer waits for never waits for the others.
    const bool room = p.tables_held_ == 0 || p.tables_held_ + bytes <= PASS_WORKERS::kTableMemory;
    if ((room && *p.tables_waiting_.begin() == readOrder) || p.ConsumerAt(unit)) {
      held = true;
      break;
    }
    p.walk_cv_.wait(lock);
  }
  p.tables_waiting_.erase(mine);
  if (held) {
    p.tables_held_ += bytes;
    p.tables_seen_.store(p.tables_held_, std::memory_order_relaxed);
    p.times_.tables_peak = std::max(p.times_.tables_peak, p.tables_held_);
    ++p.times_.table_sets;
    tables_ = bytes;
  }
  // The next in line may find room beside these.
  if (!p.tables_waiting_.empty()) p.walk_cv_.notify_all();
  return held;
}

void PASS_SINK::DropTables() {
  if (tables_ == 0) return;
  PASS_WORKERS& p = pool_;
  const std::unique_lock<std::mutex> lock = LockPool();
  p.tables_held_ -= tables_;
  p.tables_seen_.store(p.tables_held_, std::memory_order_relaxed);
  tables_ = 0;
  if (!p.tables_waiting_.empty()) p.walk_cv_.notify_all();
}

bool PASS_SINK::TablesSideBySide(std::size_t bytes) const {
  return !TracksTables(bytes) || 2 * bytes <= PASS_WORKERS::kTableMemory;
}

bool PASS_SINK::TablesRoom(std::size_t bytes) const {
  return pool_.tables_seen_.load(std::memory_order_relaxed) + bytes <= PASS_WORKERS::kTableMemory;
}

void PASS_WORKERS::ClearSubtrees() {
  for (auto& block : subtree_blocks_) block.store(nullptr, std::memory_order_relaxed);
  subtree_storage_.clear();
  subtree_counts_.clear();
}

bool PASS_SINK::Stopping() const { return pool_.stop_.load(std::memory_order_relaxed); }

bool PASS_SINK::CountsOnly() const { return pool_.count_only_; }

int PASS_SINK::Workers() const { return pool_.Threads(); }

bool PASS_SINK::TakeLayOut() {
  if (!pool_.lay_out_.load(std::memory_order_relaxed)) return false;
  if (pool_.lay_out_budget_.fetch_sub(1, std::memory_order_relaxed) > 0) return true;
  // The last worker to look at the budget no longer finds it: the others stop
  // at the flag, without writing to the budget's line.
  pool_.lay_out_.store(false, std::memory_order_relaxed);
  return false;
}

bool PASS_SINK::Structure(const MOLECULE& mol, int64_t pass, bool laidOut) {
  ++block_count_;
  // Nobody reads the structures of a run that only counts them.
  if (pool_.count_only_) return true;
  if (pass != last_pass_) {
    if (WriteMoleculeRecord(mol, record_, stream_) != 0) return false;
    block_.push_back(kPassRecord);
    Put32(block_, static_cast<uint32_t>(record_.size()));
    block_.insert(block_.end(), record_.begin(), record_.end());
    last_pass_ = pass;
  }
  // The bond rows, each in the order the core added its bonds.
  const int n = mol.HeavyAtoms();
  const bool wide = n > 255;
  std::size_t entries = 0;
  for (int a = 1; a <= n; ++a) entries += static_cast<std::size_t>(mol.nb.X2Used(KPOS, a));
  const std::size_t start = block_.size();
  block_.resize(start + 2 + (wide ? 2 : 1) * static_cast<std::size_t>(n) + (wide ? 3 : 2) * entries);
  uint8_t* out = block_.data() + start;
  *out++ = laidOut ? kLaidOut : kStructure;
  *out++ = static_cast<uint8_t>(mol.max_bond);
  for (int a = 1; a <= n; ++a) {
    const int used = mol.nb.X2Used(KPOS, a);
    if (wide) {
      *out++ = static_cast<uint8_t>(used & 0xff);
      *out++ = static_cast<uint8_t>(used >> 8);
    } else {
      *out++ = static_cast<uint8_t>(used);
    }
    if (used == 0) continue;
    const int16_t* nb = OneBased(mol.nb, a);
    const int8_t* mult = OneBased(mol.mult, a);
    for (int k = 1; k <= used; ++k) {
      if (wide) {
        *out++ = static_cast<uint8_t>(nb[k] & 0xff);
        *out++ = static_cast<uint8_t>(nb[k] >> 8);
      } else {
        *out++ = static_cast<uint8_t>(nb[k]);
      }
      *out++ = static_cast<uint8_t>(mult[k]);
    }
  }
  if (laidOut) {
    // The atoms' points, then the number of hydrogen points and those.
    const auto put16 = [&](int16_t v) {
      block_.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xff));
      block_.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    };
    for (int a = 1; a <= n; ++a) {
      put16(mol.xy(KPOS, a, 1));
      put16(mol.xy(KPOS, a, 2));
    }
    const int points = mol.h_xy.X1Used();
    Put32(block_, static_cast<uint32_t>(points));
    for (int r = 1; r <= points; ++r) {
      put16(mol.h_xy(KPOS, r, 1));
      put16(mol.h_xy(KPOS, r, 2));
    }
  }
  if (block_.size() >= PASS_WORKERS::kBlockBytes) Publish(nullptr);
  return true;
}

void PASS_SINK::Interim() {
  // The structures that would end the run at its COMP_MAX go to the consumer
  // at once, not after the hand-over's interval.
  const int32_t last = pool_.run_end_.load(std::memory_order_relaxed);
  if (last > 0 && block_count_ >= last && ticket_ != 0 && ticket_ == pool_.head_seen_.load(std::memory_order_relaxed)) {
    interims_ = 0;
    Publish(nullptr, true);
    return;
  }
  if (++interims_ < kInterimsPerHandOver) return;
  interims_ = 0;
  if (ticket_ != 0 && block_count_ > 0 && ticket_ == pool_.head_seen_.load(std::memory_order_relaxed))
    Publish(nullptr, true);
}

void PASS_SINK::Publish(const FORMULA_TOTALS* final, bool ifFree) {
  PASS_WORKERS& p = pool_;
  std::unique_lock<std::mutex> lock = ifFree ? std::unique_lock<std::mutex>(p.mu_, std::try_to_lock) : LockPool();
  if (!lock.owns_lock()) return;
  PASS_WORKERS::Channel& c = p.channels_[ticket_];
  if (block_count_ > 0) {
    const std::size_t size = block_.size();
    bool placed = false;
    while (!placed) {
      if (p.stop_.load(std::memory_order_relaxed)) return;
      const bool head = ticket_ == p.head_;
      // The formula being read waits only behind its own blocks, which the
      // consumer is taking: it never waits for formulas after it.
      if (p.memory_ + size <= p.memory_limit_ || (head && c.in_memory == 0)) {
        PASS_WORKERS::Block b;
        b.size = size;
        b.count = block_count_;
        b.bytes = std::move(block_);
        c.blocks.push_back(std::move(b));
        ++c.in_memory;
        p.memory_ += size;
        placed = true;
      } else if (!head && p.SpillLocked(c, block_, block_count_)) {
        placed = true;
      } else {
        ++p.waiting_;
        p.consumer_cv_.notify_all();
        const double since = p.Since();
        p.room_cv_.wait(lock);
        times_.room += p.Since() - since;
        --p.waiting_;
      }
    }
    block_count_ = 0;
    block_ = std::vector<uint8_t>();
  }
  if (final != nullptr) {
    c.totals = *final;
    c.done = true;
  }
  // Only the unit being read has a consumer waiting for it; it is woken
  // once the lock is free for it.
  const bool wake = p.head_open_ && ticket_ == p.head_;
  lock.unlock();
  if (wake) p.consumer_cv_.notify_all();
  if (!p.count_only_ && block_.capacity() == 0) block_.reserve(PASS_WORKERS::kBlockBytes + 1024);
}

bool PASS_WORKERS::SpillLocked(Channel& c, std::vector<uint8_t>& bytes, int32_t count) {
  if (spill_broken_) return false;
  if (spill_fd_ < 0) {
    // In the run folder, and out of it again at once: the open file is the
    // run's alone and goes with it, however the run ends.
    std::string path = kernel::PathIn(run_dir_, "karven.spill.XXXXXX");
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
      spill_broken_ = true;
      return false;
    }
    ::unlink(path.c_str());
    spill_fd_ = fd;
  }
  if (!WriteAll(spill_fd_, bytes.data(), bytes.size(), spill_end_)) {
    // A full disk: the blocks wait in memory instead.
    spill_broken_ = true;
    return false;
  }
  Block b;
  b.offset = spill_end_;
  b.size = bytes.size();
  b.count = count;
  spill_end_ += static_cast<int64_t>(bytes.size());
  c.blocks.push_back(std::move(b));
  return true;
}

int PASS_WORKERS::PartsSplit() const {
  std::lock_guard<std::mutex> lock(mu_);
  return next_part_ - kFirstPart;
}

int64_t PASS_WORKERS::SpilledBytes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return spill_end_;
}

void PASS_WORKERS::Run(Worker& w, const INPUTFILE40* input, bool outputAll, bool skipRepeatedPlacements,
                       const PASS_TEST_FAULTS* faults) {
  const kernel::RunFolderScope scope(run_dir_);
  // A fatal stop on this thread ends the worker, not the process: the
  // consumer's thread ends the run as its own fatal stop would.
  const kernel::FatalStopUnwinds unwinds;
  PASS_SINK& sink = *w.sink;
  bool ready = false;
  try {
    // Built here, on the worker's own thread and in its memory, beside the
    // other workers' drivers rather than one after another before them.
    w.driver = make_driver_();
    ready = w.driver->InitWorker(*input, outputAll, run_dir_, &sink, skipRepeatedPlacements, *faults, &stop_);
  } catch (const std::bad_alloc&) {
    ready = false;
  } catch (const kernel::FatalStopError&) {
    // The set-up repeats the run's own, which passed: the run goes on without
    // workers, on the caller's thread.
    ready = false;
  }
  sink.times_.ready = Since();
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++ready_;
    if (!ready) setup_failed_ = true;
    if (ready) ++busy_;
    consumer_cv_.notify_all();
  }
  if (!ready) {
    std::lock_guard<std::mutex> lock(mu_);
    ++finished_;
    consumer_cv_.notify_all();
    return;
  }
  // The input record belongs to the caller, who goes on once every worker is
  // ready: from here on only the worker's own driver is read.
  PASS_WORKER_DRIVER& d = *w.driver;
  bool busy = true;
  try {
    for (;;) {
      bool failed = false;
      while (!stop_.load(std::memory_order_relaxed)) {
        const PASS_WORKER_DRIVER::Step step = d.Next();
        if (step == PASS_WORKER_DRIVER::Step::kFail) {
          sink.FailFormula();
          failed = true;
          break;
        }
        if (step == PASS_WORKER_DRIVER::Step::kEnd) break;
        if (step == PASS_WORKER_DRIVER::Step::kInterim) {
          sink.Interim();
          if (sink.PartWanted()) d.SplitShare();
        }
      }
      if (failed || stop_.load(std::memory_order_relaxed)) break;
      PASS_SINK::Part part;
      busy = false;
      d.DropTables();
      if (!sink.TakePart(part)) break;
      busy = true;
      if (!d.StartPart(part)) {
        sink.FailFormula();
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    sink.FailFormula();
  } catch (const kernel::FatalStopError& e) {
    FatalStopped(sink, e.what());
  }
  // The driver goes on the thread that built it, beside the other workers,
  // not one after another at the end of the run.
  w.driver.reset();
  // Its tables went with it (a worker that failed may have held some).
  sink.DropTables();
  sink.EndUnitClock();
  sink.times_.cpu = ThreadCpuSeconds();
  sink.times_.core_wait = ThreadCoreWaitSeconds();
  sink.times_.finished = Since();
  std::lock_guard<std::mutex> lock(mu_);
  times_.workers.push_back(sink.times_);
  // Workers that wait for a part stop waiting once no worker searches.
  if (busy && --busy_ == 0) parts_cv_.notify_all();
  ++finished_;
  consumer_cv_.notify_all();
}

void PASS_WORKERS::FatalStopped(PASS_SINK& sink, const std::string& text) {
  // The text first: a consumer that sees the failed unit reads it at once, and must find it there.
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (fatal_text_.empty()) fatal_text_ = text.empty() ? std::string("fatal stop") : text;
    stop_ = 1;
  }
  sink.FailFormula();
  consumer_cv_.notify_all();
  room_cv_.notify_all();
  parts_cv_.notify_all();
  walk_cv_.notify_all();
}

std::string PASS_WORKERS::FatalText() const {
  std::lock_guard<std::mutex> lock(mu_);
  return fatal_text_;
}

void PASS_WORKERS::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(mu_);
  consumer_cv_.wait(lock, [&] {
    return finished_ + waiting_ + idle_.load(std::memory_order_relaxed) == static_cast<int>(workers_.size());
  });
}

bool PASS_WORKERS::Start(PASS_WORKER_MAKER makeDriver, const INPUTFILE40& input, bool outputAll,
                         bool skipRepeatedPlacements, const std::string& runDir, int threads,
                         std::size_t memoryBytes, bool countOnly, bool eagerParts, const PASS_TEST_FAULTS& faults) {
  Stop();
  make_driver_ = makeDriver;
  start_s_ = SteadySeconds();
  times_ = WORKERS_TIMES{};
  run_dir_ = runDir;
  memory_limit_ = memoryBytes;
  count_only_ = countOnly;
  eager_parts_ = eagerParts;
  idle_ = 0;
  parts_.clear();
  parts_waiting_ = 0;
  ClearSubtrees();
  count_waiting_ = 0;
  tables_held_ = 0;
  tables_seen_ = 0;
  tables_waiting_.clear();
  next_part_ = kFirstPart;
  busy_ = 0;
  head_ticket_ = 0;
  head_follow_ = 0;
  units_opened_ = 0;
  stop_ = 0;
  spin_ = threads <= UsableCores();
  parts_spinning_ = 0;
  next_ticket_ = 1;
  ready_ = 0;
  finished_ = 0;
  waiting_ = 0;
  setup_failed_ = false;
  channels_.clear();
  head_ = 0;
  head_open_ = false;
  head_seen_ = 0;
  run_end_ = 0;
  last_formula_ = -1;
  end_failed_ = false;
  worker_failed_ = false;
  fatal_text_.clear();
  memory_ = 0;
  spill_broken_ = false;
  spill_end_ = 0;
  current_.clear();
  pos_ = 0;
  took_block_ = false;
  left_ = 0;
  counted_ = 0;
  workers_.resize(static_cast<std::size_t>(threads));
  // The workers take no signal: the process's handlers run on the threads
  // of the program, which stop the run through its caller.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  int started = 0;
  for (int k = 0; k < threads; ++k) {
    Worker& w = workers_[static_cast<std::size_t>(k)];
    w.sink = std::make_unique<PASS_SINK>(*this, k);
    try {
      w.thread =
          std::thread(&PASS_WORKERS::Run, this, std::ref(w), &input, outputAll, skipRepeatedPlacements, &faults);
      ++started;
    } catch (const std::system_error&) {
      break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  bool good;
  {
    std::unique_lock<std::mutex> lock(mu_);
    consumer_cv_.wait(lock, [&] { return ready_ == started; });
    good = started == threads && !setup_failed_;
    times_.setup = Since();
  }
  if (!good) Stop();
  return good;
}

void PASS_WORKERS::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = 1;
  }
  consumer_cv_.notify_all();
  room_cv_.notify_all();
  parts_cv_.notify_all();
  walk_cv_.notify_all();
  for (Worker& w : workers_)
    if (w.thread.joinable()) w.thread.join();
  workers_.clear();
  std::lock_guard<std::mutex> lock(mu_);
  channels_.clear();
  parts_.clear();
  parts_waiting_ = 0;
  ClearSubtrees();
  memory_ = 0;
  if (spill_fd_ >= 0) ::close(spill_fd_);
  spill_fd_ = -1;
  current_.clear();
  pos_ = 0;
  left_ = 0;
}

// ---- Consumer side.

bool PASS_WORKERS::ReadBlock(Block& b) {
  if (b.offset < 0) {
    current_ = std::move(b.bytes);
  } else {
    current_.resize(b.size);
    if (!ReadAll(spill_fd_, current_.data(), b.size, b.offset)) return false;
  }
  pos_ = 0;
  return true;
}

bool PASS_WORKERS::LoadPassRecord(MOLECULE& mol) {
  if (current_.size() - pos_ < 4) return false;
  const uint32_t len = Get32(current_.data() + pos_);
  pos_ += 4;
  if (current_.size() - pos_ < len || len > INT32_MAX) return false;
  read_stream_.OpenString(current_.data() + pos_, static_cast<int32_t>(len), BSTbase::kModeRead);
  ReadMolecule(read_stream_, mol);
  pos_ += len;
  return read_stream_.error == 0 && mol.ok;
}

bool PASS_WORKERS::LoadLayout(MOLECULE& mol) {
  const int n = mol.HeavyAtoms();
  const uint8_t* p = current_.data();
  const std::size_t size = current_.size();
  std::size_t at = pos_;
  const auto get16 = [&] {
    const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(p[at] | (p[at + 1] << 8)));
    at += 2;
    return v;
  };
  if (size - at < 4 * static_cast<std::size_t>(n) + 4) return false;
  // The tables as Calc2DCoordinates leaves them.
  mol.xy = VEK_2D<int16_t>();
  mol.xy.REALLOC(KPOS, n, 2);
  mol.xy.X1Used() = n;
  for (int a = 1; a <= n; ++a) {
    mol.xy.X2Used(KPOS, a) = 2;
    mol.xy(KPOS, a, 1) = get16();
    mol.xy(KPOS, a, 2) = get16();
  }
  const uint32_t points = Get32(p + at);
  at += 4;
  if (points > (size - at) / 4) return false;
  mol.h_xy = VEK_2D<int16_t>();
  mol.h_xy.REALLOC(KPOS, static_cast<int>(points), 2);
  mol.h_xy.X1Used() = static_cast<int>(points);
  for (int r = 1; r <= static_cast<int>(points); ++r) {
    mol.h_xy.X2Used(KPOS, r) = 2;
    mol.h_xy(KPOS, r, 1) = get16();
    mol.h_xy(KPOS, r, 2) = get16();
  }
  mol.with_2d = true;
  pos_ = at;
  return true;
}

bool PASS_WORKERS::LoadStructure(MOLECULE& mol) {
  const int n = mol.HeavyAtoms();
  const bool wide = n > 255;
  const uint8_t* p = current_.data();
  const std::size_t size = current_.size();
  std::size_t at = pos_;
  if (at >= size) return false;
  mol.max_bond = p[at++];
  mol.extra_lists.X1Used() = 0;
  for (int a = 1; a <= n; ++a) {
    int used;
    if (wide) {
      if (size - at < 2) return false;
      used = p[at] | (p[at + 1] << 8);
      at += 2;
    } else {
      if (at >= size) return false;
      used = p[at++];
    }
    const std::size_t entry = wide ? 3 : 2;
    if (used > n || size - at < entry * static_cast<std::size_t>(used)) return false;
    if (mol.nb.X2Dim(KPOS, a) < used) mol.nb.ReAlloc(KPOS, a, n);
    if (mol.mult.X2Dim(KPOS, a) < used) mol.mult.ReAlloc(KPOS, a, n);
    if (!mol.nb.ok || !mol.mult.ok) return false;
    mol.nb.X2Used(KPOS, a) = used;
    mol.mult.X2Used(KPOS, a) = used;
    if (used == 0) continue;
    int16_t* nb = OneBased(mol.nb, a);
    int8_t* mult = OneBased(mol.mult, a);
    for (int k = 1; k <= used; ++k) {
      if (wide) {
        nb[k] = static_cast<int16_t>(p[at] | (p[at + 1] << 8));
        at += 2;
      } else {
        nb[k] = static_cast<int16_t>(p[at++]);
      }
      mult[k] = static_cast<int8_t>(p[at++]);
    }
  }
  pos_ = at;
  return true;
}

bool PASS_WORKERS::ReadStructure(MOLECULE& mol) {
  if (pos_ < current_.size() && current_[pos_] == kPassRecord) {
    ++pos_;
    if (!LoadPassRecord(mol)) return false;
  }
  if (pos_ >= current_.size() || (current_[pos_] != kStructure && current_[pos_] != kLaidOut)) return false;
  laid_out_ = current_[pos_++] == kLaidOut;
  return LoadStructure(mol) && (!laid_out_ || LoadLayout(mol));
}

PASS_WORKERS::Event PASS_WORKERS::Next(MOLECULE& mol, int32_t countUpTo) {
  for (;;) {
    if (left_ > 0) {
      if (countUpTo > 0) {
        const int32_t n = std::min(left_, countUpTo);
        if (n == left_ || current_.empty()) {
          // The rest of the block goes unread.
          current_.clear();
          pos_ = 0;
        } else {
          for (int32_t k = 0; k < n; ++k)
            if (!ReadStructure(mol)) return Event::kFail;
        }
        left_ -= n;
        counted_ = n;
        return Event::kCounted;
      }
      if (!ReadStructure(mol)) return Event::kFail;
      --left_;
      return Event::kStructure;
    }
    // Bytes behind the block's last structure: not a block a worker wrote.
    if (pos_ < current_.size()) return Event::kFail;
    if (took_block_) {
      // Between two blocks: a point at which the caller may show progress.
      took_block_ = false;
      return Event::kPause;
    }
    std::unique_lock<std::mutex> lock(mu_);
    // A worker's fatal stop ends the run here: what the others computed after
    // it is not read.
    if (!fatal_text_.empty()) return Event::kFail;
    if (head_open_) {
      Channel& c = channels_[head_];
      if (c.HasBlock()) {
        Block b = c.TakeBlock();
        if (b.offset < 0) {
          --c.in_memory;
          memory_ -= b.size;
        }
        if (waiting_ > 0) room_cv_.notify_all();
        lock.unlock();
        if (!ReadBlock(b)) return Event::kFail;
        left_ = b.count;
        took_block_ = true;
        continue;
      }
      if (!c.done) {
        if (!consumer_cv_.wait_for(lock, kConsumerWait,
                                   [&] { return c.HasBlock() || c.done || !fatal_text_.empty(); }))
          return Event::kPause;
        continue;
      }
      last_totals_ = c.totals;
      const bool failed = c.failed;
      head_follow_ = c.follow;
      // Freed once the workers may have the lock again.
      auto gone = channels_.extract(head_);
      head_open_ = false;
      if (!tables_waiting_.empty()) walk_cv_.notify_all();
      lock.unlock();
      if (failed) return Event::kFail;
      return Event::kFormulaEnd;
    }
    // A part split off the unit read last comes next, else the walk's next unit.
    const bool walk_unit = head_follow_ == 0;
    const int next = walk_unit ? head_ticket_ + 1 : head_follow_;
    if (walk_unit && last_formula_ >= 0 && next > last_formula_) {
      if (times_.end < 0.0) times_.end = Since();
      return end_failed_ || worker_failed_ ? Event::kFail : Event::kEnd;
    }
    auto it = channels_.find(next);
    if (it != channels_.end() && it->second.begun) {
      head_ = next;
      if (walk_unit) head_ticket_ = next;
      head_follow_ = 0;
      ++units_opened_;
      head_open_ = true;
      head_seen_.store(next, std::memory_order_relaxed);
      // The worker of the new head may wait for room that it now has.
      if (waiting_ > 0) room_cv_.notify_all();
      if (!tables_waiting_.empty()) walk_cv_.notify_all();
      if (it->second.formula_head) return Event::kFormula;
      continue;
    }
    if (!consumer_cv_.wait_for(lock, kConsumerWait, [&] {
          auto f = channels_.find(next);
          return (f != channels_.end() && f->second.begun) || (walk_unit && last_formula_ >= 0 && next > last_formula_) ||
                 !fatal_text_.empty();
        }))
      return Event::kPause;
  }
}
