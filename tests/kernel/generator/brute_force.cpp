#include "brute_force.h"

#include <algorithm>
#include <functional>

namespace core_test {

namespace {

std::size_t At(int n, int i, int j) { return static_cast<std::size_t>((i - 1) * n + (j - 1)); }

// Renumberings as perm[p] = atom placed at position p (1-based).
struct Renumbering {
  const Structure& s;
  const std::vector<int>& cls;
  std::vector<int> perm;
  std::vector<char> used;
  Renumbering(const Structure& st, const std::vector<int>& c)
      : s(st), cls(c), perm(static_cast<std::size_t>(st.n + 1), 0), used(static_cast<std::size_t>(st.n + 1), 0) {}
  bool Fits(int position, int atom) const {
    return used[static_cast<std::size_t>(atom)] == 0 &&
           cls[static_cast<std::size_t>(atom - 1)] == cls[static_cast<std::size_t>(position - 1)];
  }
  int Image(int p, int q) const { return s(perm[static_cast<std::size_t>(p)], perm[static_cast<std::size_t>(q)]); }
};

}  // namespace

std::vector<int> StateClasses(const std::vector<AtomState>& states) {
  std::vector<int> out(states.size(), -1);
  int next = 0;
  for (std::size_t a = 0; a < states.size(); ++a) {
    if (out[a] >= 0) continue;
    for (std::size_t b = a; b < states.size(); ++b)
      if (states[b] == states[a]) out[b] = next;
    ++next;
  }
  return out;
}

std::vector<Structure> AllLabelledStructures(const std::vector<AtomState>& states, int maxBond) {
  const int n = static_cast<int>(states.size());
  std::vector<Structure> out;
  Structure s;
  s.n = n;
  s.a.assign(static_cast<std::size_t>(n * n), 0);
  std::vector<int> left(static_cast<std::size_t>(n + 1), 0);
  for (int a = 1; a <= n; ++a) left[static_cast<std::size_t>(a)] = states[static_cast<std::size_t>(a - 1)].capacity;
  std::function<void(int, int)> place = [&](int i, int j) {
    if (i > n) {
      out.push_back(s);
      return;
    }
    if (j > n) {
      // Row i is decided for good.
      if (left[static_cast<std::size_t>(i)] == 0) place(i + 1, i + 2);
      return;
    }
    const int most = std::min({maxBond, left[static_cast<std::size_t>(i)], left[static_cast<std::size_t>(j)]});
    for (int m = 0; m <= most; ++m) {
      s.a[At(n, i, j)] = s.a[At(n, j, i)] = static_cast<uint8_t>(m);
      left[static_cast<std::size_t>(i)] -= m;
      left[static_cast<std::size_t>(j)] -= m;
      place(i, j + 1);
      left[static_cast<std::size_t>(i)] += m;
      left[static_cast<std::size_t>(j)] += m;
    }
    s.a[At(n, i, j)] = s.a[At(n, j, i)] = 0;
  };
  place(1, 2);
  return out;
}

std::vector<uint8_t> CanonicalForm(const Structure& s, const std::vector<int>& stateClass) {
  const int n = s.n;
  Renumbering r(s, stateClass);
  std::vector<uint8_t> best;
  std::vector<uint8_t> current;
  std::size_t common = 0;  // length of the common prefix of current and best
  long updates = 0;        // how often best was replaced
  std::function<void(int)> extend = [&](int p) {
    if (p > n) {
      if (best.empty() || (common < current.size() && current[common] > best[common])) {
        best = current;
        common = current.size();
        ++updates;
      }
      return;
    }
    for (int atom = 1; atom <= n; ++atom) {
      if (!r.Fits(p, atom)) continue;
      r.perm[static_cast<std::size_t>(p)] = atom;
      const std::size_t mark = current.size();
      const std::size_t savedCommon = common;
      for (int q = 1; q < p; ++q) current.push_back(static_cast<uint8_t>(r.Image(p, q)));
      bool behind = false;
      if (!best.empty() && common == mark) {
        // Equal to best so far: the new row decides.
        while (common < current.size() && current[common] == best[common]) ++common;
        behind = common < current.size() && current[common] < best[common];
      }
      if (!behind) {
        const long before = updates;
        r.used[static_cast<std::size_t>(atom)] = 1;
        extend(p + 1);
        r.used[static_cast<std::size_t>(atom)] = 0;
        // A new best found below shares this whole prefix.
        common = updates != before ? mark : savedCommon;
      } else {
        common = savedCommon;
      }
      current.resize(mark);
    }
  };
  extend(1);
  return best;
}

bool IsUpperMaximal(const Structure& s, const std::vector<int>& stateClass) {
  const int n = s.n;
  Renumbering r(s, stateClass);
  bool larger = false;
  // Row 1 of the renumbered triangle is known column by column as positions
  // are filled; a smaller prefix ends the branch, a larger one ends the search.
  std::function<void(int)> extend = [&](int p) {
    if (larger) return;
    if (p > n) {
      for (int i = 2; i <= n && !larger; ++i) {
        for (int j = i + 1; j <= n; ++j) {
          const int v = r.Image(i, j);
          if (v > s(i, j)) {
            larger = true;
            break;
          }
          if (v < s(i, j)) return;
        }
      }
      return;
    }
    for (int atom = 1; atom <= n && !larger; ++atom) {
      if (!r.Fits(p, atom)) continue;
      r.perm[static_cast<std::size_t>(p)] = atom;
      if (p >= 2) {
        const int v = r.Image(1, p);
        if (v < s(1, p)) continue;
        if (v > s(1, p)) {
          larger = true;
          return;
        }
      }
      r.used[static_cast<std::size_t>(atom)] = 1;
      extend(p + 1);
      r.used[static_cast<std::size_t>(atom)] = 0;
    }
  };
  extend(1);
  return !larger;
}

long AutomorphismCount(const Structure& s, const std::vector<int>& stateClass) {
  const int n = s.n;
  Renumbering r(s, stateClass);
  long count = 0;
  std::function<void(int)> extend = [&](int p) {
    if (p > n) {
      ++count;
      return;
    }
    for (int atom = 1; atom <= n; ++atom) {
      if (!r.Fits(p, atom)) continue;
      r.perm[static_cast<std::size_t>(p)] = atom;
      bool keeps = true;
      for (int q = 1; q < p && keeps; ++q) keeps = r.Image(p, q) == s(p, q);
      if (!keeps) continue;
      r.used[static_cast<std::size_t>(atom)] = 1;
      extend(p + 1);
      r.used[static_cast<std::size_t>(atom)] = 0;
    }
  };
  extend(1);
  return count;
}

}  // namespace core_test
