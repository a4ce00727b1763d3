/*
 * Checks inversion (Inv) and multiplication (Mal, MalZeile) of permutations, held either as one
 * vector or as rows of a table. Small helpers copy zero-based std::vector contents into the
 * one-based containers and back, so that each test can compare whole rows. Hand-worked examples
 * come first, then a fixture file of precomputed cases, and last the broken calls, which must end
 * a child process with code 2 and leave an exact text in karven.err.
 */
#include "kernel/foundation/permut.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kernel/foundation/fixture_lines.h"
#include "support/temp_dir_test.h"

namespace {

using fixture_lines::Fields;
using fixture_lines::Ints;
using fixture_lines::Words;
using testing_support::TempDirTest;

// v[0] becomes element 1; the capacity and the used length both become v.size().
void Fill(PERMUT& p, const std::vector<int>& v) {
  p.ReAlloc(KPOS, static_cast<int>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) p(KPOS, static_cast<int>(i) + 1) = v[i];
  p.x1_used = static_cast<int>(v.size());
}

// Reads up to the capacity, not the used length, so entries behind an inverted prefix are compared
// too.
std::vector<int> PermutValues(PERMUT& p) {
  std::vector<int> v;
  for (int i = 1; i <= p.x1_dim; ++i) v.push_back(p(KPOS, i));
  return v;
}

// Rows of the given contents, each row's capacity its length.
void FillRows(PERMUT_2D& Q, const std::vector<std::vector<int>>& rows) {
  Q.ReAlloc(KPOS, static_cast<int>(rows.size()));
  for (std::size_t z = 0; z < rows.size(); ++z) {
    const int zr = static_cast<int>(z) + 1;
    // The first ReAlloc makes only the table of rows; each row needs its own before its elements
    // can be written.
    Q.ReAlloc(KPOS, zr, static_cast<int>(rows[z].size()));
    for (std::size_t s = 0; s < rows[z].size(); ++s) Q(KPOS, zr, static_cast<int>(s) + 1) = rows[z][s];
  }
}

std::vector<int> PermutRow(PERMUT_2D& Q, int z) {
  std::vector<int> v;
  for (int s = 1; s <= Q.X2Dim(KPOS, z); ++s) v.push_back(Q(KPOS, z, s));
  return v;
}

class PermutTest : public TempDirTest {};

TEST_F(PermutTest, InvExamples) {
  PERMUT p;
  Fill(p, {2, 3, 1});
  // The permutation sends 1 to 2, 2 to 3 and 3 to 1, so the inverse sends 1 to 3, 2 to 1 and 3 to
  // 2, which reads 3, 1, 2. A count of 0 means the whole vector.
  p.Inv(KPOS, 0);
  EXPECT_EQ(PermutValues(p), (std::vector<int>{3, 1, 2}));
  PERMUT id;
  Fill(id, {1, 2, 3, 4});
  id.Inv(KPOS, -1);
  EXPECT_EQ(PermutValues(id), (std::vector<int>{1, 2, 3, 4}));
  // Only the first two entries form the permutation; entry 3 is left alone
  // even though it holds no valid image.
  PERMUT head;
  Fill(head, {2, 1, 0});
  head.Inv(KPOS, 2);
  EXPECT_EQ(PermutValues(head), (std::vector<int>{2, 1, 0}));
}

TEST_F(PermutTest, InvTwiceRestores) {
  PERMUT p;
  Fill(p, {5, 3, 1, 2, 4, 7, 6});
  p.Inv(KPOS, 0);
  EXPECT_EQ(PermutValues(p), (std::vector<int>{3, 4, 2, 5, 1, 7, 6}));
  p.Inv(KPOS, 0);
  EXPECT_EQ(PermutValues(p), (std::vector<int>{5, 3, 1, 2, 4, 7, 6}));
}

// Inversion and composition against Python's brute force.
TEST_F(PermutTest, MatchesFixture) {
  const auto lines = fixture_lines::DataLines("permut_cases.txt");
  // Keeps a truncated fixture from passing with hardly any case run.
  ASSERT_GE(lines.size(), 900u);
  int inv = 0, mal = 0, malzeile = 0;
  for (const auto& line : lines) {
    const auto f = Fields(line);
    const auto head = Words(f[0]);
    if (head[0] == "INV") {
      const int m = std::stoi(head[2]);
      const auto p = Ints(f[1]);
      const auto expected = Ints(f[2]);
      PERMUT v;
      Fill(v, p);
      // The full length is passed as 0 here and as -1 for the row below, so both ways to ask for
      // the whole permutation are covered; a shorter m inverts only the first m entries.
      v.Inv(KPOS, m == static_cast<int>(p.size()) ? 0 : m);
      ASSERT_EQ(PermutValues(v), expected) << line;
      // The same inversion on the middle row of three; the others stay.
      const std::vector<int> other{1, 1, 1};
      // Not a permutation, so inverting one of these rows by mistake would be a fatal stop.
      PERMUT_2D Q;
      FillRows(Q, {other, p, other});
      Q.Inv(KPOS, 2, m == static_cast<int>(p.size()) ? -1 : m);
      ASSERT_EQ(PermutRow(Q, 2), expected) << line;
      ASSERT_EQ(PermutRow(Q, 1), other);
      ASSERT_EQ(PermutRow(Q, 3), other);
      ++inv;
    } else if (head[0] == "MAL") {
      PERMUT p;
      Fill(p, Ints(f[2]));
      PERMUT_2D Q;
      // Row 1 repeats the factor's contents and must come out unchanged; only row 2 is multiplied.
      FillRows(Q, {Ints(f[2]), Ints(f[1])});
      Q.Mal(KPOS, 2, p);
      ASSERT_EQ(PermutRow(Q, 2), Ints(f[3])) << line;
      ASSERT_EQ(PermutRow(Q, 1), Ints(f[2]));
      ++mal;
    } else {
      ASSERT_EQ(head[0], "MALZEILE");
      const int n = std::stoi(head[2]);
      PERMUT_2D R, Q;
      FillRows(R, {Ints(f[1])});
      // The factor is row 2 behind a one-element row, so picking the wrong row cannot give the
      // expected result unnoticed.
      FillRows(Q, {{9}, Ints(f[2])});
      R.MalZeile(KPOS, 1, Q, 2, n);
      ASSERT_EQ(PermutRow(R, 1), Ints(f[3])) << line;
      ++malzeile;
    }
  }
  // Each kind has its own minimum, since the total alone would not show that one kind is missing.
  EXPECT_GE(inv, 300);
  EXPECT_GE(mal, 300);
  EXPECT_GE(malzeile, 300);
}

TEST_F(PermutTest, MalExample) {
  PERMUT p;
  Fill(p, {3, 1, 2});
  PERMUT_2D Q;
  FillRows(Q, {{2, 3, 1}});
  // The two factors are inverses of each other, so the product is the identity in either order;
  // this example alone does not fix the order of composition.
  Q.Mal(KPOS, 1, p);
  EXPECT_EQ(PermutRow(Q, 1), (std::vector<int>{1, 2, 3}));
}

TEST_F(PermutTest, MalZeileWholeRowOrPrefix) {
  PERMUT_2D Q;
  FillRows(Q, {{2, 3, 1}, {3, 1, 2}});
  // Target and factor are rows of the same table, and a count of 0 takes the whole row.
  Q.MalZeile(KPOS, 1, Q, 2, 0);
  EXPECT_EQ(PermutRow(Q, 1), (std::vector<int>{1, 2, 3}));
  PERMUT_2D R;
  FillRows(R, {{2, 3, 1}, {3, 1, 2}});
  // Only the first two entries are multiplied: 2 goes to 1 and 3 goes to 2, while the third entry
  // keeps its 1.
  R.MalZeile(KPOS, 1, R, 2, 2);
  EXPECT_EQ(PermutRow(R, 1), (std::vector<int>{1, 2, 1}));
  // A count of -1 leaves the row as it is, unlike in Inv, where -1 means the whole. Multiplying
  // the whole row would have changed 1, 2, 1.
  R.MalZeile(KPOS, 1, R, 2, -1);
  EXPECT_EQ(PermutRow(R, 1), (std::vector<int>{1, 2, 1}));
}

// Each broken call is a fatal stop that names its caller's file and line (or
// the checked access that caught it) in karven.err.
TEST_F(PermutTest, BrokenCallsStopWithTheirMessage) {
  // Each call builds its own data inside the child process that EXPECT_EXIT starts, so the parent
  // sees nothing of it but the exit code and the error file.
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* err;
  };
  const Case cases[] = {
      {"Inv of a non-permutation",
       [] {
         PERMUT p;
         Fill(p, {1, 1, 3});
         p.Inv("caller.cpp", 77, 0);
       },
       "Fehler\tbei PERMUT-Inv !!\nFILE = caller.cpp, LINE = 77\n"},
      {"Inv of a prefix that lacks a value",  // the first three entries lack the value 3
       [] {
         PERMUT p;
         Fill(p, {2, 4, 1, 3});
         p.Inv("caller.cpp", 5, 3);
       },
       "Fehler\tbei PERMUT-Inv !!\nFILE = caller.cpp, LINE = 5\n"},
      {"Inv beyond the vector",
       [] {
         PERMUT p;
         Fill(p, {2, 3, 1});
         // The checked access catches this one, so the expected location is the permut module and
         // its line, not caller.cpp; that line number has to match the module's source.
         p.Inv("caller.cpp", 5, 4);
       },
       "Fehler bei VEK_1D-Zugriff mit x1_dim=3\ti=4 ab0=0\nFILE = permut, LINE = 108\n"},
      {"row Inv of a non-permutation",
       [] {
         PERMUT_2D Q;
         FillRows(Q, {{1, 2}, {2, 2, 1}});
         Q.Inv("caller.cpp", 9, 2, 0);
       },
       "Fehler\tbei PERMUT_2D::Inv(znr)!!\nFILE = caller.cpp, LINE = 9\n"},
      {"Mal with another degree",
       [] {
         PERMUT p;
         Fill(p, {4, 3, 1, 2});
         PERMUT_2D Q;
         FillRows(Q, {{2, 3, 1}});
         Q.Mal("caller.cpp", 11, 1, p);
       },
       "Verschiedene Dimensionen\tbei PERMUT_2D::Mal(znr,p)\nFILE = caller.cpp, LINE = 11\n"},
      {"Mal with a row that does not exist",
       [] {
         PERMUT p;
         Fill(p, {1});
         PERMUT_2D Q;
         FillRows(Q, {{1}});
         // The degree fits the existing row, so the row number is the only thing wrong.
         Q.Mal("caller.cpp", 12, 2, p);
       },
       "PERMUT_2D::Mal(znr,p) mit falscher znr\nFILE = caller.cpp, LINE = 12\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("karven.err");
    EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(2), "") << c.what;
    EXPECT_EQ(ErrFile(), c.err) << c.what;
  }
}

}  // namespace
