/*
 * Tests a bit vector whose bits are numbered from 1 and kept in 32-bit words. Small vectors are
 * built by a helper and checked through the checked index operator, the raw words and the text
 * left in the error file. Calls that must stop the process run as death tests, so the vector in
 * the test itself stays as it was. Failed allocations are provoked through a global counter that
 * one fixture puts back to 0. The last test replays random operations on a std::vector<bool> and
 * compares both after each step.
 */
#include "kernel/foundation/bitvek.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir_test.h"

namespace {

using testing_support::TempDirTest;

class BitvekTest : public TempDirTest {};

// A vector of n bits with the given bits (1-based) set.
BITVEK Make(int n, std::initializer_list<int> set_bits = {}) {
  // Each listed index has to lie in 1..n, because Set stops the process on any other. KPOS fills
  // the two leading parameters, which other tests spell out as a file name and a line number.
  BITVEK v;
  v.ReAlloc(KPOS, n);
  for (int i : set_bits) v.Set(KPOS, i);
  return v;
}

// Turns the 1-based bits into a 0-based std::vector<bool>, so bit 1 lands in element 0 and bit 40
// in element 39. It reads through the checked operator, so spare bits beyond Dim() never show up
// here.
std::vector<bool> Bits(const BITVEK& v) {
  std::vector<bool> out(static_cast<size_t>(v.Dim()));
  for (int i = 1; i <= v.Dim(); ++i) out[static_cast<size_t>(i - 1)] = v(KPOS, i);
  return out;
}

TEST_F(BitvekTest, SetOfZeroStopsWithExactTextAndCode2) {
  BITVEK v = Make(10);
  // EXPECT_EXIT runs the call in a child process. Its error text reaches the test through the file
  // on disk, which is why it can be read afterwards.
  EXPECT_EXIT(v.Set("caller.cpp", 77, 0), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "Falscher Index bei\tBITVEK::Set(0) mit bits\t= 10\nFILE = caller.cpp, LINE = 77\n");
}

TEST_F(BitvekTest, EveryBadIndexStopsWithItsOwnText) {
  // n is the size the vector is built with and i the index handed to op. text leaves out the FILE
  // line, which is the same for all cases and is appended at the comparison.
  struct Case {
    const char* name;
    int n;
    int i;
    std::function<void(BITVEK&, int)> op;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"Set above", 10, 11, [](BITVEK& v, int i) { v.Set("f", 1, i); },
       "Falscher Index bei\tBITVEK::Set(11) mit bits\t= 10\n"},
      {"Reset zero", 10, 0, [](BITVEK& v, int i) { v.Reset("f", 1, i); },
       "Falscher Index bei\tBITVEK::Reset(0) mit bits\t= 10\n"},
      {"Reset above", 33, 34, [](BITVEK& v, int i) { v.Reset("f", 1, i); },
       "Falscher Index bei\tBITVEK::Reset(34) mit bits\t= 33\n"},
      {"test zero", 5, 0, [](BITVEK& v, int i) { (void)v("f", 1, i); },
       "Falscher Index bei\tBITVEK::operator(0) mit bits\t= 5\n"},
      {"test above", 5, 6, [](BITVEK& v, int i) { (void)v("f", 1, i); },
       "Falscher Index bei\tBITVEK::operator(6) mit bits\t= 5\n"},
      {"test negative", 5, -3, [](BITVEK& v, int i) { (void)v("f", 1, i); },
       "Falscher Index bei\tBITVEK::operator(-3) mit bits\t= 5\n"},
      {"test on empty", 0, 1, [](BITVEK& v, int i) { (void)v("f", 1, i); },
       "Falscher Index bei\tBITVEK::operator(1) mit bits\t= 0\n"},
      // a growth within the last word raises the bound; one past it is still refused
      {"spare bit of the word", 40, 41, [](BITVEK& v, int i) { v.Set("f", 1, i); },
       "Falscher Index bei\tBITVEK::Set(41) mit bits\t= 40\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole file is compared, so text from the previous case must be gone before the next one
    // runs.
    std::filesystem::remove("karven.err");
    BITVEK v = Make(c.n);
    EXPECT_EXIT(c.op(v, c.i), ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(ErrFile(), c.text + "FILE = f, LINE = 1\n");
  }
}

TEST_F(BitvekTest, NegativeSizeAndShorterOrOperandStop) {
  BITVEK v;
  EXPECT_EXIT(v.ReAlloc("g.cpp", 9, -1), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "BITVEK-ReAlloc mit i < 0\t!!\nFILE = g.cpp, LINE = 9\n");

  std::filesystem::remove("karven.err");
  // 33 against 32 bits is the smallest shortfall and also crosses a word boundary. The operator
  // takes no position arguments, so its message has no FILE line.
  BITVEK big = Make(33);
  const BITVEK small = Make(32);
  EXPECT_EXIT(big |= small, ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "BITVEK::operator|= mit v.Dim() <\tbits\n");
}

TEST_F(BitvekTest, WordLayoutAndGrowth) {
  // The word count is the bit count divided by 32, rounded up.
  EXPECT_EQ(Make(32).NWords(), 1);
  EXPECT_EQ(Make(33).NWords(), 2);
  EXPECT_EQ(Make(0).NWords(), 0);

  BITVEK v = Make(40, {1, 32, 33, 40});
  EXPECT_EQ(v.Word(0), 0x80000001u);  // bit 1 is the low bit of word 0, bit 32 its top bit
  // Bit 40 sits at position (40 - 1) % 32 = 7 of word 1, weight 0x80, which together with bit 33
  // gives 0x81.
  EXPECT_EQ(v.Word(1), 0x00000081u);  // bit 33 is the low bit of word 1

  v.ReAlloc(KPOS, 60);  // within the second word: only the bit count rises
  EXPECT_EQ(v.NWords(), 2);
  EXPECT_EQ(v.Dim(), 60);
  EXPECT_EQ(v.Word(0), 0x80000001u);
  EXPECT_EQ(v.Word(1), 0x00000081u);

  v.ReAlloc(KPOS, 30);  // never shrinks
  EXPECT_EQ(v.Dim(), 60);
  v.ReAlloc(KPOS, 200);
  // Six words hold only 192 bits, so 200 bits need a seventh.
  EXPECT_EQ(v.NWords(), 7);
  EXPECT_EQ(Bits(v), [] {
    std::vector<bool> b(200);
    b[0] = b[31] = b[32] = b[39] = true;
    return b;
  }());
  EXPECT_TRUE(v.ok);

  v.FREE();
  EXPECT_EQ(v.Dim(), 0);
  EXPECT_EQ(v.NWords(), 0);
  EXPECT_TRUE(v.IsEmpty());
}

// Spare bits stay 0 whatever reaches the last word, so IsEmpty and == see only real bits.
TEST_F(BitvekTest, SpareBitsStayZero) {
  struct Case {
    const char* name;
    std::function<BITVEK()> build;
    int dim;
    std::vector<int> expect_set;  // real bits that must be 1; all others 0
  };
  const std::vector<Case> cases = {
      {"Invert then Reset of every bit is empty",
       [] {
         BITVEK v = Make(5);
         // The word has 27 spare bits here. If Invert left them set, resetting bits 1 to 5 would
         // not make the vector empty.
         v.Invert();
         for (int i = 1; i <= 5; ++i) v.Reset(KPOS, i);
         return v;
       },
       5, {}},
      {"Invert of a cleared vector sets exactly its bits",
       [] {
         BITVEK v = Make(5);
         v.Invert();
         return v;
       },
       5, {1, 2, 3, 4, 5}},
      {"Invert then growth in the same word adds zero bits",
       [] {
         BITVEK v = Make(5);
         v.Invert();
         // Bits 6 to 9 were spare until now, so any left set by Invert would surface as real ones.
         v.ReAlloc(KPOS, 9);
         return v;
       },
       9, {1, 2, 3, 4, 5}},
      {"Invert then growth into new words adds zero bits",
       [] {
         // With 32 bits the last word has no spare bits, the edge case for masking after Invert.
         // Growing to 70 bits then adds two words that must start as zero.
         BITVEK v = Make(32);
         v.Invert();
         v.Reset(KPOS, 2);
         v.ReAlloc(KPOS, 70);
         return v;
       },
       70, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
            31, 32}},
      {"OR of a longer vector keeps only this vector's bits",
       [] {
         BITVEK v = Make(5, {2});
         // Bits 6, 7 and 32 share the first word with the five real bits and must be masked off,
         // while bit 33 lies in a word the target does not have. Only bit 3 joins bit 2.
         const BITVEK longer = Make(40, {3, 6, 7, 32, 33});
         v |= longer;
         return v;
       },
       5, {2, 3}},
      {"OR of a longer vector whose extra bits lie past the word",
       [] {
         BITVEK v = Make(32);
         const BITVEK longer = Make(64, {33, 64});
         v |= longer;
         return v;
       },
       32, {}},
      {"double Invert restores",
       [] {
         BITVEK v = Make(37, {1, 37});
         v.Invert();
         v.Invert();
         return v;
       },
       37, {1, 37}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BITVEK v = c.build();
    // The expected vector is built with Set alone and never inverted or ORed, so it has clean
    // spare bits to compare against.
    BITVEK expect = Make(c.dim);
    for (int i : c.expect_set) expect.Set(KPOS, i);
    ASSERT_EQ(v.Dim(), c.dim);
    EXPECT_EQ(v.IsEmpty(), c.expect_set.empty());
    EXPECT_TRUE(v == expect);
    EXPECT_FALSE(v != expect);
    EXPECT_EQ(Bits(v), Bits(expect));
    // no bit beyond Dim() in the last word
    if (v.NWords() > 0 && v.Dim() % 32 != 0) {
      // For 5 bits the shift drops the real ones and leaves the 27 spare ones. Multiples of 32 are
      // skipped, since they have no spare bits.
      EXPECT_EQ(v.Word(v.NWords() - 1) >> (v.Dim() % 32), 0u);
    }
  }
}

TEST_F(BitvekTest, EqualWordsWithDifferentBitCountsDiffer) {
  // Both vectors take two words with identical contents, so only the bit count can tell them
  // apart.
  const BITVEK a = Make(40, {3});
  const BITVEK b = Make(60, {3});
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(Make(0) == BITVEK());
}

TEST_F(BitvekTest, AssignmentCopiesAndSelfAssignmentKeepsEverything) {
  BITVEK a = Make(45, {1, 44, 45});
  BITVEK b = Make(3, {2});
  b = a;
  EXPECT_TRUE(b == a);
  EXPECT_EQ(b.NWords(), 2);
  a.Reset(KPOS, 44);  // deep copy
  EXPECT_TRUE(b(KPOS, 44));

  BITVEK& alias = b;
  // Source and target are the same object, so releasing the old storage before copying would lose
  // the bits.
  b = alias;
  EXPECT_EQ(b.Dim(), 45);
  EXPECT_EQ(Bits(b), Bits(Make(45, {1, 44, 45})));

  b = BITVEK();  // an empty source leaves an empty vector
  EXPECT_EQ(b.Dim(), 0);
  EXPECT_TRUE(b.IsEmpty());

  // The copy is taken before the move, because a can no longer serve as the reference afterwards.
  const BITVEK c(a);
  EXPECT_TRUE(c == a);
  BITVEK d(std::move(a));
  EXPECT_TRUE(d == c);
  EXPECT_EQ(a.Dim(), 0);  // NOLINT(bugprone-use-after-move): moved-from is empty by contract
}

class BitvekAllocFailure : public BitvekTest {
 protected:
  void TearDown() override {
    // The counter is global, so a failure left unused would hit an allocation in a later test.
    kernel::testing_hooks::bitvek_failing_allocations = 0;
    BitvekTest::TearDown();
  }
};

TEST_F(BitvekAllocFailure, FirstAllocationLeavesEmptyDestroyableVector) {
  BITVEK v;
  // Set to 1, the counter makes just the next allocation fail, and the ReAlloc further down
  // succeeds again.
  kernel::testing_hooks::bitvek_failing_allocations = 1;
  v.ReAlloc("h.cpp", 5, 100);
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.Dim(), 0);
  EXPECT_EQ(v.NWords(), 0);
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_EQ(ErrFile(), "Kein Speicher bei BITVEK-Realloc \nFILE = h.cpp, LINE = 5\n");
  // ok stays cleared for good, but the vector still works
  v.ReAlloc(KPOS, 10);
  EXPECT_FALSE(v.ok);
  v.Set(KPOS, 10);
  EXPECT_TRUE(v(KPOS, 10));
}

TEST_F(BitvekAllocFailure, FailedGrowthKeepsOldBitsAndBound) {
  BITVEK v = Make(40, {1, 40});
  // Armed only after Make, whose own allocation has to succeed. Going from 40 to 100 bits takes
  // four words instead of two, so new storage is needed.
  kernel::testing_hooks::bitvek_failing_allocations = 1;
  v.ReAlloc("h.cpp", 6, 100);
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.Dim(), 40);  // no index past the storage can pass the check
  EXPECT_EQ(Bits(v), Bits(Make(40, {1, 40})));
  EXPECT_EXIT(v.Set("h.cpp", 7, 41), ::testing::ExitedWithCode(2), "");
}

TEST_F(BitvekAllocFailure, FailedAssignmentReportsItsOwnLine) {
  const BITVEK src = Make(20, {4});
  BITVEK dst = Make(3, {1});
  kernel::testing_hooks::bitvek_failing_allocations = 1;
  dst = src;
  EXPECT_FALSE(dst.ok);
  // Unlike a failed growth, a failed assignment does not keep the old bits: the target ends up
  // empty.
  EXPECT_EQ(dst.Dim(), 0);
  EXPECT_EQ(ErrFile(), "Kein Speicher bei BITVEK-Realloc \nFILE = bitvec, LINE = 124\n");
  // a later successful copy is a full copy although ok stays cleared
  dst = src;
  // Since ok never returns to true, it tells that some allocation failed once, not whether the
  // latest copy worked.
  EXPECT_FALSE(dst.ok);
  EXPECT_TRUE(dst == src);
}

// Random vectors against std::vector<bool>: every operation on both, compared after each step.
TEST_F(BitvekTest, SetOperationsMatchBruteForce) {
  // The fixed seed repeats the same sequence on every run, so a reported round and step can be
  // reproduced.
  std::mt19937 rng(20240611);
  // Lengths are never 0, which the modulo by n below relies on. A quarter of the draws are
  // multiples of 32, where the last word is full.
  auto rand_len = [&] {
    switch (rng() % 4) {
      case 0: return static_cast<int>(32 * (1 + rng() % 5));  // word multiples
      case 1: return static_cast<int>(1 + rng() % 31);
      default: return static_cast<int>(1 + rng() % 200);
    }
  };
  // density is a percentage: 0 sets nothing and 100 sets every bit. ref must have the vector's
  // length and start all false, as bits are only ever switched on.
  auto random_fill = [&](BITVEK& v, std::vector<bool>& ref, int density) {
    for (int i = 1; i <= v.Dim(); ++i)
      if (static_cast<int>(rng() % 100) < density) {
        v.Set(KPOS, i);
        ref[static_cast<size_t>(i - 1)] = true;
      }
  };
  auto any = [](const std::vector<bool>& r) {
    for (bool b : r)
      if (b) return true;
    return false;
  };

  for (int round = 0; round < 400; ++round) {
    const int n = rand_len();
    BITVEK a = Make(n);
    std::vector<bool> ra(static_cast<size_t>(n));
    random_fill(a, ra, static_cast<int>(rng() % 101));
    ASSERT_EQ(Bits(a), ra);

    for (int step = 0; step < 12; ++step) {
      const int op = static_cast<int>(rng() % 7);
      if (op == 0) {
        a.Invert();
        ra.flip();
      } else if (op == 1) {  // OR with a vector at least as long
        // The operand is never shorter, because |= would stop the process. About one time in three
        // it gets 0 to 69 extra bits, enough to reach into further words.
        const int m = n + static_cast<int>(rng() % 3 == 0 ? rng() % 70 : 0);
        BITVEK b = Make(m);
        std::vector<bool> rb(static_cast<size_t>(m));
        random_fill(b, rb, static_cast<int>(rng() % 60));
        a |= b;
        // The loop ends at n, so bits of b beyond the target's length are left out of the expected
        // result.
        for (int i = 0; i < n; ++i) ra[static_cast<size_t>(i)] = ra[static_cast<size_t>(i)] || rb[static_cast<size_t>(i)];
      } else if (op == 2) {
        const int i = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
        a.Reset(KPOS, i);
        ra[static_cast<size_t>(i - 1)] = false;
      } else if (op == 3) {
        const int i = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
        a.Set(KPOS, i);
        ra[static_cast<size_t>(i - 1)] = true;
      } else if (op == 4) {  // equality against an independent rebuild, then a one-bit change
        BITVEK b = Make(n);
        for (int i = 1; i <= n; ++i)
          if (ra[static_cast<size_t>(i - 1)]) b.Set(KPOS, i);
        EXPECT_TRUE(a == b);
        const int i = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
        // Flipping a single bit, whichever way it stood, must be enough to make the two vectors
        // unequal.
        if (b(KPOS, i)) b.Reset(KPOS, i); else b.Set(KPOS, i);
        EXPECT_TRUE(a != b);
      } else if (op == 5) {
        BITVEK c;
        c = a;
        // Copies out and back, so a bit lost on either way shows up in the comparison with ra
        // below.
        a = c;
        EXPECT_TRUE(c == a);
      } else if (rng() % 4 == 0) {
        // Clears in only a quarter of these draws and otherwise leaves the vector alone, so that
        // it is not emptied too often.
        a.Clear();
        ra.assign(ra.size(), false);
      }
      ASSERT_EQ(Bits(a), ra) << "round " << round << " step " << step << " op " << op;
      // Checked apart from the bits because Bits cannot see spare ones: a full vector that is
      // inverted must count as empty.
      ASSERT_EQ(a.IsEmpty(), !any(ra));
    }
  }
}

}  // namespace
