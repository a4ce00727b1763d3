// The enumeration against a brute-force enumerator on random small formulas:
// the same concrete formulas with the same type splits and hydrogen
// distributions, in the same order (see formula_oracle.h).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formula_oracle.h"
#include "formula_case.h"
#include "kernel/input/brutto_transfer.h"
#include "kernel/input/brutto_weich.h"
#include "support/temp_dir_test.h"

namespace {

using namespace input_testing;

// Draws small random formulas from one seeded generator. Later draws depend on earlier ones, so
// adding, removing or reordering a Pick or Chance changes the rest of the sequence for the same
// seed. The standard distributions may also map the same seed to other formulas on another
// standard library.
class RandomFormulas {
 public:
  explicit RandomFormulas(unsigned seed) : rng_(seed) {}

  FormulaSpec Next() {
    FormulaSpec f;
    static const char* kHeavy[] = {"C", "N", "O", "S"};
    const int heavy_names = Pick(1, 3);
    bool charged = false;
    bool radical = false;
    for (int k = 0; k < heavy_names; ++k) {
      NameSpec n{kHeavy[k], Pick(0, 2), 0, {}};
      // The upper bound is at least 1, so a heavy name can occur even when both draws give 0 (the
      // range is then 0..1). With three heavy names the spread is cut to 1, because the oracle's
      // work grows with the product of the ranges.
      n.hi = std::max(1, n.lo + Pick(0, heavy_names == 3 ? 1 : 2));
      const int types = Pick(1, 3);
      for (int t = 0; t < types; ++t) {
        TypeSpec ts{n.name, 0, 0, Chance(0.7) ? Pick(2, 4) : Pick(1, 4), 0, 0};
        if (Chance(0.12)) ts.charge = Chance(0.5) ? 1 : -1;
        if (Chance(0.1)) ts.radical = 1;
        charged = charged || ts.charge != 0;
        radical = radical || ts.radical != 0;
        ts.lo = Chance(0.2) ? 1 : 0;
        // The range handed to Pick must not be empty; ts.lo is at most 1 and n.hi at least 1, so
        // it holds at least one value.
        ts.hi = Pick(ts.lo, n.hi);
        n.types.push_back(ts);
      }
      f.names.push_back(n);
    }
    if (Chance(0.85)) {
      NameSpec h{"H", Pick(0, 6), 0, {}};
      h.hi = h.lo + Pick(0, 6);
      // The single hydrogen type covers the whole range of its name: its lower bound is no higher
      // and its upper bound equal, so it can take whatever count the name gets.
      h.types.push_back(TypeSpec{"H", 0, 0, 1, Pick(0, h.lo), h.hi});
      // Hydrogen may come first, last or between the heavy names, so the comparison also covers
      // name numbers shifted by its position.
      const int at = Pick(0, static_cast<int>(f.names.size()));
      f.names.insert(f.names.begin() + at, h);
    }
    // Counted after the insertion, so hydrogen is included in the name numbers used by the groups
    // and rules below.
    const int n = static_cast<int>(f.names.size());
    if (charged) f.charge = Pick(-1, 1);
    if (radical) f.radikal = Pick(0, 1);
    f.with_charge_splitting = Chance(0.5);
    f.max_charge_atoms = Pick(0, 2);
    f.max_bond = Pick(1, 3);
    int lo_sum = 0, hi_sum = 0;
    for (const NameSpec& ns : f.names) {
      lo_sum += ns.lo;
      hi_sum += ns.hi;
    }
    if (Chance(0.2)) {
      f.with_atom_anz = true;
      f.atom_min = Pick(lo_sum, hi_sum);
      // May lie one above the largest reachable total, which tests a bound that does not cut
      // anything.
      f.atom_max = Pick(f.atom_min, hi_sum + 1);
    }
    if (Chance(0.15)) {
      f.with_edge_anz = true;
      f.kant_min = Pick(1, 6);
      f.kant_max = f.kant_min + Pick(0, 4);
    }
    if (n >= 2 && Chance(0.2)) {
      const int a = Pick(1, n);
      // The next name in cyclic order, so it differs from a whenever n is at least 2: with n = 3,
      // a = 3 gives 1 and a = 1 gives 2.
      const int b = a % n + 1;
      f.name_groups.push_back(Group{{a, b}, Pick(0, 3), 0});
      f.name_groups.back().hi = f.name_groups.back().lo + Pick(0, 4);
    }
    if (Chance(0.2)) {
      std::vector<std::pair<int, int>> all;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= static_cast<int>(f.names[i - 1].types.size()); ++j) all.push_back({i, j});
      if (all.size() >= 2) {
        // Taking the first two after a shuffle gives two distinct (name, type) pairs.
        std::shuffle(all.begin(), all.end(), rng_);
        f.type_groups.push_back(TypeGroup{{all[0], all[1]}, Pick(0, 2), 0});
        f.type_groups.back().hi = f.type_groups.back().lo + Pick(0, 3);
      }
    }

    int heavy_min = 0;
    int hydrogen = 0;
    for (int i = 0; i < n; ++i) {
      if (f.names[i].name == "H") {
        hydrogen = i + 1;
      } else {
        heavy_min += f.names[i].lo;
      }
    }
    // The remaining rules restrict hydrogens and are drawn only for formulas that have a hydrogen
    // name.
    if (hydrogen == 0) return f;
    // With two or more heavy atoms guaranteed, each needs one bond to the skeleton, so entries go
    // up to valence - 1 only: 3 for a valence of 4. The lower bounds alone decide this, so an
    // entry may still ask for more hydrogens than an atom of a larger formula can carry.
    const int bonded = heavy_min > 1 ? 1 : 0;
    if (Chance(0.25)) {
      for (int i = 0; i < n; ++i) {
        const int lo = Pick(0, 3);
        f.h_pro_name.push_back({lo, lo + Pick(0, 6)});
      }
    }
    if (Chance(0.35)) {
      f.name_h.resize(n);
      for (int i = 0; i < n; ++i) {
        if (i + 1 == hydrogen) continue;
        int top = 0;
        for (const TypeSpec& t : f.names[i].types) top = std::max(top, t.valence);
        f.name_h[i] = Entries(top - bonded);
      }
    }
    if (Chance(0.2)) {
      f.h_pro_typ.resize(n);
      for (int i = 0; i < n; ++i) {
        for (size_t j = 0; j < f.names[i].types.size(); ++j) {
          const int lo = Pick(0, 2);
          f.h_pro_typ[i].push_back({lo, lo + Pick(0, 6)});
        }
      }
    }
    if (Chance(0.35)) {
      f.typ_h.resize(n);
      for (int i = 0; i < n; ++i) {
        // Hydrogen gets an empty list rather than none, which keeps typ_h parallel to the types.
        for (const TypeSpec& t : f.names[i].types)
          f.typ_h[i].push_back(i + 1 == hydrogen ? std::vector<HEntry>{} : Entries(t.valence - bonded));
      }
    }
    return f;
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  // Up to two entries with distinct hydrogen numbers 0..top.
  std::vector<HEntry> Entries(int top) {
    std::vector<HEntry> e;
    if (top < 0) return e;
    const int count = Pick(0, 2);
    std::vector<int> hs;
    for (int h = 0; h <= top; ++h) hs.push_back(h);
    std::shuffle(hs.begin(), hs.end(), rng_);
    for (int k = 0; k < count && k < static_cast<int>(hs.size()); ++k) {
      const int lo = Chance(0.6) ? 0 : 1;
      e.push_back(HEntry{hs[k], lo, lo + Pick(0, 3)});
    }
    return e;
  }

  std::mt19937 rng_;
};

// The enumeration's current formula in the oracle's terms.
Concrete Current(BRUTTO_WEICH& bw, const FormulaSpec& f) {
  Concrete c;
  const int n = static_cast<int>(f.names.size());
  for (int i = 1; i <= n; ++i) {
    c.name_anz.push_back(bw.name_anz(KPOS, i));
    std::vector<int> row;
    std::vector<std::vector<int>> h_row;
    for (int j = 1; j <= static_cast<int>(f.names[i - 1].types.size()); ++j) {
      const int atoms = bw.typ_anz(KPOS, i, j);
      row.push_back(atoms);
      const int valence = f.names[i - 1].types[j - 1].valence;
      // Indexed by hydrogens per atom. Hydrogen itself and absent types keep their zeros, which is
      // the shape the oracle builds, so the two results can be compared directly.
      std::vector<int> by_h(valence + 1, 0);
      if (f.names[i - 1].name != "H" && atoms > 0) {
        int carrying = 0;
        for (int h = 1; h <= valence; ++h) {
          by_h[h] = bw.typ_h_anz(KPOS, i, j, h);
          carrying += by_h[h];
        }
        // Atoms without hydrogens are not queried but derived: 5 atoms of which 3 carry some leave
        // 2.
        by_h[0] = atoms - carrying;
      }
      h_row.push_back(by_h);
    }
    c.typ_anz.push_back(row);
    c.h_atoms.push_back(h_row);
  }
  for (int k = 1; k <= bw.atomtypen_h.x1_used; ++k) {
    const ATOMTYP_H& t = bw.atomtypen_h(KPOS, k);
    c.kinds.push_back(KindText(t.name.Text(), t.charge, t.radical, t.valence, t.h_count, bw.atomtypen_h_anz(KPOS, k)));
  }
  return c;
}

class BruttoOracle : public testing_support::TempDirTest {};

TEST_F(BruttoOracle, AgreesWithBruteForceOnRandomSmallFormulas) {
  RandomFormulas random(20240611u);
  int compared = 0;
  int with_formulas = 0;
  int with_hydrogen_rules = 0;
  long formulas = 0;
  // Refused inputs use up an attempt without counting as compared, so the loop ends at 400
  // comparisons or after 20000 tries.
  for (int attempt = 0; attempt < 20000 && compared < 400; ++attempt) {
    const FormulaSpec f = random.Next();
    INPUTFILE40 in;
    FillInput(f, in);
    BRUTTO_WEICH bw;
    TransferFormula(in, bw);
    bw.TesteInput();
    // Inputs that TesteInput refuses are skipped; the oracle is not asked about them.
    if (!bw.ok) continue;
    ++compared;

    const std::vector<Concrete> expected = BruteForceFormulas(f);
    std::vector<Concrete> got;
    bw.Init();
    while (bw.Next()) got.push_back(Current(bw, f));
    // Next also ends the loop by returning false, so ok is checked to tell an ordinary end from a
    // failed one.
    ASSERT_TRUE(bw.ok);

    // Compares length, content and order at once; the report carries the input as text so that a
    // failing case can be reproduced.
    if (got != expected) {
      std::string report = "input:\n" + WriteToString(in) + "expected:\n";
      for (const Concrete& c : expected) report += "  " + Describe(c) + "\n";
      report += "enumerated:\n";
      for (const Concrete& c : got) report += "  " + Describe(c) + "\n";
      FAIL() << "case " << compared << "\n" << report;
    }
    formulas += static_cast<long>(got.size());
    if (!got.empty()) ++with_formulas;
    if (!got.empty() && (!f.name_h.empty() || !f.typ_h.empty() || !f.h_pro_name.empty() || !f.h_pro_typ.empty()))
      ++with_hydrogen_rules;
  }
  EXPECT_GE(compared, 100);
  // The cases must exercise the enumeration, not only its empty answers.
  EXPECT_GE(with_formulas, 50);
  // Guards against a change in the generator that would leave the hydrogen rules almost without
  // effect on non-empty results.
  EXPECT_GE(with_hydrogen_rules, 15);
  RecordProperty("compared", compared);
  RecordProperty("formulas", static_cast<int>(formulas));
  std::printf("compared %d formulas with ranges, %d with concrete formulas (%d under hydrogen rules), %ld formulas\n",
              compared, with_formulas, with_hydrogen_rules, formulas);
}

}  // namespace
