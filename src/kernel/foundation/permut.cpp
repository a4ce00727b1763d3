#include "kernel/foundation/permut.h"

#include "kernel/foundation/messages.h"

namespace {

constexpr const char* kPermutSrc = "permut";

// Source lines of the element accesses, one set per container.
struct InvLines {
  int test, read, unmark, cycle_read, cycle_write, close;
};
constexpr InvLines kVekLines{108, 121, 124, 132, 133, 136};
constexpr InvLines kRowLines{211, 224, 227, 235, 236, 239};

// True when entries 1..n hold each of 1..n once. Linear and in place: value v
// is recorded as seen by adding n to entry v, and the marks are taken back
// before returning true. `at(line, j)` is the checked access to entry j.
template <class At>
bool IsPermutation(At&& at, int n, int line) {
  for (int j = 1; j <= n; ++j) {
    const int v = at(line, j);
    if (v < 1 || v > n) return false;
  }
  for (int j = 1; j <= n; ++j) {
    int v = at(line, j);
    if (v > n) v -= n;  // entry j itself already marked
    int& seen = at(line, v);
    if (seen > n) return false;  // v met twice
    seen += n;
  }
  for (int j = 1; j <= n; ++j) at(line, j) -= n;
  return true;
}

// Inversion by cycles in one downward pass. A cycle is met first at its
// largest index; its other entries are written marked (+ n) and unmarked when
// the pass reaches them, so no visited table is needed.
template <class At>
void InvertByCycles(At&& at, int n, const InvLines& lines) {
  for (int a = n; a >= 1; --a) {
    const int pa = at(lines.read, a);
    if (pa > n) {
      at(lines.unmark, a) = pa - n;
      continue;
    }
    if (pa == a) continue;
    int prev = a;
    int b = pa;
    while (b != a) {
      const int next = at(lines.cycle_read, b);
      at(lines.cycle_write, b) = prev + n;
      prev = b;
      b = next;
    }
    at(lines.close, a) = prev;
  }
}

}  // namespace

void PERMUT::Inv(const char* file, int line, int n) {
  if (n < 1) n = x1_dim;
  auto at = [this](int l, int j) -> int32_t& { return (*this)(kPermutSrc, l, j); };
  // Entries beyond the vector: the access stop names the first missing one.
  if (n > x1_dim) at(kVekLines.test, x1_dim + 1);
  if (!IsPermutation(at, n, kVekLines.test)) FatalStop(file, line, "Fehler\tbei PERMUT-Inv !!\n");
  InvertByCycles(at, n, kVekLines);
}

void PERMUT_2D::Inv(const char* file, int line, int znr, int n) {
  const int cap = X2Dim(kPermutSrc, 199, znr);
  if (n < 1) n = cap;
  auto at = [this, znr](int l, int j) -> int32_t& { return (*this)(kPermutSrc, l, znr, j); };
  if (n > cap) at(kRowLines.test, cap + 1);
  if (!IsPermutation(at, n, kRowLines.test)) FatalStop(file, line, "Fehler\tbei PERMUT_2D::Inv(znr)!!\n");
  InvertByCycles(at, n, kRowLines);
}

void PERMUT_2D::Mal(const char* file, int line, int znr, PERMUT& p) {
  if (znr < 1 || znr > X1Dim()) FatalStop(file, line, "PERMUT_2D::Mal(znr,p) mit falscher znr\n");
  const int cap = X2Dim(kPermutSrc, 160, znr);
  if (cap != p.x1_dim) FatalStop(file, line, "Verschiedene Dimensionen\tbei PERMUT_2D::Mal(znr,p)\n");
  for (int i = 1; i <= cap; ++i) {
    int32_t& e = (*this)(kPermutSrc, 161, znr, i);
    e = p(kPermutSrc, 161, e);
  }
}

void PERMUT_2D::MalZeile(const char* file, int line, int znr, PERMUT_2D& Q, int qnr, int n) {
  int count = X2Dim(kPermutSrc, 167, znr);
  if (n != 0) count = n;
  for (int i = 1; i <= count; ++i) {
    int32_t& e = (*this)(kPermutSrc, 170, znr, i);
    e = Q(kPermutSrc, 170, qnr, e);
  }
}
