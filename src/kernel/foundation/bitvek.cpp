/*
 * Storage and whole-vector operations of a bit set packed into 32-bit words. ReAlloc is the one
 * place that obtains words, and copy assignment goes through it; FREE gives them back, for the
 * destructor and before either assignment takes new contents. Both pass size changes to
 * NoteMemoryUse, while a move hands the block over without a note, since the total stays the same.
 * The members words, n_words and bits change together: words is null exactly when the other two
 * are 0.
 */
#include "kernel/foundation/bitvek.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kernel::testing_hooks {
int bitvek_failing_allocations = 0;
}  // namespace kernel::testing_hooks

namespace {

constexpr const char* kBitvekTag = "bitvec";
constexpr long long kWordBytes = sizeof(uint32_t);

// Each request made while the counter is positive uses up one failure: at 2, the next two requests
// fail and the third reaches the C library.
bool AllocationMustFail() {
  int& n = kernel::testing_hooks::bitvek_failing_allocations;
  if (n <= 0) return false;
  --n;
  return true;
}

// The zeroing by calloc is what makes the bits of a first allocation start at 0.
uint32_t* AllocateWords(int32_t count) {
  if (AllocationMustFail()) return nullptr;
  return static_cast<uint32_t*>(std::calloc(static_cast<size_t>(count), sizeof(uint32_t)));
}

uint32_t* ReallocateWords(uint32_t* old, int32_t count) {
  if (AllocationMustFail()) return nullptr;
  return static_cast<uint32_t*>(std::realloc(old, static_cast<size_t>(count) * sizeof(uint32_t)));
}

[[gnu::cold, gnu::noinline]] void ReportNoMemory(const char* file, int line) {
  AppendErrorFile("Kein Speicher bei BITVEK-Realloc \n");
  AppendLocation(file, line);
}

}  // namespace

// The member initialisers have already set words to null, so the FREE inside the assignment finds
// nothing to release.
BITVEK::BITVEK(const BITVEK& v) { *this = v; }

BITVEK::BITVEK(BITVEK&& v) noexcept
    : ok(v.ok), words(std::exchange(v.words, nullptr)), n_words(std::exchange(v.n_words, 0)),
      bits(std::exchange(v.bits, 0)) {}

BITVEK::~BITVEK() { FREE(); }

BITVEK& BITVEK::operator=(const BITVEK& V) {
  if (this == &V) return *this;
  FREE();
  // FREE has put bits back to 0, so below bits equals V.bits only if this allocation worked or V
  // is empty.
  ReAlloc(kBitvekTag, 124, V.bits);
  // Copy whenever the words exist: an ok flag cleared by an earlier failure
  // must not turn a successful copy into a vector of zeros.
  if (bits == V.bits && n_words > 0) std::memcpy(words, V.words, static_cast<size_t>(n_words) * sizeof(uint32_t));
  return *this;
}

BITVEK& BITVEK::operator=(BITVEK&& V) noexcept {
  if (this == &V) return *this;
  FREE();
  words = std::exchange(V.words, nullptr);
  n_words = std::exchange(V.n_words, 0);
  bits = std::exchange(V.bits, 0);
  // A cleared flag sticks, even when the words taken over are good.
  ok = ok && V.ok;
  return *this;
}

void BITVEK::FREE() {
  if (words != nullptr) {
    NoteMemoryUse(kernel::kMemBitvek, -n_words * kWordBytes);
    std::free(words);
  }
  words = nullptr;
  n_words = 0;
  bits = 0;
}

void BITVEK::ReAlloc(const char* file, int line, int n) {
  if (n < 0) FatalStop(file, line, "BITVEK-ReAlloc mit i < 0\t!!\n");
  if (n == 0 || n <= bits) return;
  // Rounds up to whole words: n = 32 needs 1, n = 33 needs 2.
  const int32_t need = WordsFor(n);
  if (words == nullptr) {
    NoteMemoryUse(kernel::kMemBitvek, need * kWordBytes);
    words = AllocateWords(need);
    if (words == nullptr) {
      ok = false;
      ReportNoMemory(file, line);
      return;
    }
    n_words = need;
    bits = n;
    return;
  }
  if (need == n_words) {
    // The new bits are spare bits of the last word, which are kept 0.
    bits = n;
    return;
  }
  NoteMemoryUse(kernel::kMemBitvek, -n_words * kWordBytes);
  NoteMemoryUse(kernel::kMemBitvek, need * kWordBytes);
  uint32_t* grown = ReallocateWords(words, need);
  if (grown == nullptr) {
    // The old block is still valid: keep it and its bit count, so no index
    // beyond the storage ever passes the range check.
    ok = false;
    ReportNoMemory(file, line);
    return;
  }
  // realloc leaves the added tail undefined. Growing from 40 to 100 bits goes from 2 words to 4,
  // so words 2 and 3 are zeroed here.
  std::memset(grown + n_words, 0, static_cast<size_t>(need - n_words) * sizeof(uint32_t));
  words = grown;
  n_words = need;
  bits = n;
}

void BITVEK::Clear() {
  if (n_words > 0) std::memset(words, 0, static_cast<size_t>(n_words) * sizeof(uint32_t));
}

uint32_t BITVEK::LastWordMask() const {
  // With 35 bits, used is 3 and the mask is 7. With 64 bits, used is 0 and the last word is full;
  // the shift formula would then give 0 and wipe it.
  const int32_t used = bits % bits_per_word;
  return used == 0 ? ~uint32_t{0} : (uint32_t{1} << used) - 1u;
}

void BITVEK::Invert() {
  if (n_words == 0) return;
  for (int32_t k = 0; k < n_words; ++k) words[k] = ~words[k];
  words[n_words - 1] &= LastWordMask();
}

bool BITVEK::IsEmpty() const {
  for (int32_t k = 0; k < n_words; ++k)
    if (words[k] != 0) return false;
  return true;
}

void BITVEK::operator|=(const BITVEK& V) {
  if (V.bits < bits) FatalStop("BITVEK::operator|= mit v.Dim() <\tbits\n");
  if (n_words == 0) return;
  // V has at least as many bits, hence at least as many words, so V.words[k] stays inside its
  // storage.
  for (int32_t k = 0; k < n_words; ++k) words[k] |= V.words[k];
  // a longer V may carry real bits where this vector has spare ones
  words[n_words - 1] &= LastWordMask();
}

bool BITVEK::operator==(const BITVEK& V) const {
  if (bits != V.bits) return false;
  // Equal bit counts mean equal word counts. Empty vectors are settled first, which keeps their
  // null pointers away from memcmp.
  return n_words == 0 || std::memcmp(words, V.words, static_cast<size_t>(n_words) * sizeof(uint32_t)) == 0;
}

void BITVEK::IndexStop(IndexOp op, const char* file, int line, int i) const {
  // Indexed by IndexOp, so the order must match that enum.
  static constexpr const char* kOpening[] = {
      "Falscher Index bei\tBITVEK::Set(",
      "Falscher Index bei\tBITVEK::Reset(",
      "Falscher Index bei\tBITVEK::operator(",
  };
  char text[128];
  std::snprintf(text, sizeof text, "%s%d) mit bits\t= %d\n", kOpening[op], i, bits);
  FatalStop(file, line, text);
}
