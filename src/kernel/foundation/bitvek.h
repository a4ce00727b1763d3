// Bit vector of the kernel: sets of atoms, bonds and sizes, bits numbered from 1.
//
// Bits are packed 32 to a word; bit i lives in word (i-1)/32 at weight
// 2^((i-1)%32). The spare bits of the last word (beyond Dim()) are always 0,
// whatever Invert, |= or growth did, so IsEmpty and == compare only real bits.
#pragma once

#include <cstdint>

#include "kernel/foundation/messages.h"

class BITVEK {
 public:
  static constexpr int32_t bits_per_word = 32;

  BITVEK() = default;
  BITVEK(const BITVEK& v);
  BITVEK(BITVEK&& v) noexcept;
  ~BITVEK();

  // Copies V; on self-assignment nothing happens. After an allocation failure
  // this vector is empty and ok is cleared.
  BITVEK& operator=(const BITVEK& V);
  BITVEK& operator=(BITVEK&& V) noexcept;

  // Releases the words; ok keeps its value.
  void FREE();

  // Makes the vector hold at least n bits; new bits are 0. Never shrinks.
  // An allocation failure is reported, clears ok and keeps the old bits.
  void ReAlloc(const char* file, int line, int n);

  void Set(const char* file, int line, int i) {
    if (!InRange(i)) [[unlikely]] IndexStop(kOpSet, file, line, i);
    words[WordOf(i)] |= MaskOf(i);
  }
  void Reset(const char* file, int line, int i) {
    if (!InRange(i)) [[unlikely]] IndexStop(kOpReset, file, line, i);
    words[WordOf(i)] &= ~MaskOf(i);
  }
  bool operator()(const char* file, int line, int i) const {
    if (!InRange(i)) [[unlikely]] IndexStop(kOpTest, file, line, i);
    return (words[WordOf(i)] & MaskOf(i)) != 0;
  }

  void Clear();
  // Complements every real bit (spare bits stay 0).
  void Invert();
  bool IsEmpty() const;

  // ORs V into this vector; V must have at least Dim() bits (its extra bits are ignored).
  void operator|=(const BITVEK& V);

  bool operator==(const BITVEK& V) const;
  bool operator!=(const BITVEK& V) const { return !(*this == V); }

  int32_t Dim() const { return bits; }
  int32_t NWords() const { return n_words; }
  // Word k (0-based) without check; for whole-word algorithms.
  uint32_t Word(int32_t k) const { return words[k]; }

  // True from construction; cleared by the first allocation failure, never set again.
  bool ok = true;

 private:
  enum IndexOp : int { kOpSet, kOpReset, kOpTest };

  bool InRange(int i) const {
    // one unsigned compare covers i < 1 and i > bits
    return static_cast<uint32_t>(i) - 1u < static_cast<uint32_t>(bits);
  }
  static int32_t WordOf(int i) { return (i - 1) / bits_per_word; }
  static uint32_t MaskOf(int i) { return uint32_t{1} << ((i - 1) % bits_per_word); }
  static int32_t WordsFor(int32_t n) { return n / bits_per_word + (n % bits_per_word != 0 ? 1 : 0); }

  // Mask of the real bits of the last word.
  uint32_t LastWordMask() const;
  [[noreturn, gnu::cold, gnu::noinline]] void IndexStop(IndexOp op, const char* file, int line, int i) const;

  uint32_t* words = nullptr;
  int32_t n_words = 0;
  int32_t bits = 0;
};

namespace kernel::testing_hooks {
// Number of coming bit-vector allocations that are made to fail; lets tests
// reach the out-of-memory path. Always 0 in the program.
extern int bitvek_failing_allocations;
}  // namespace kernel::testing_hooks
