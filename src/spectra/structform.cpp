/*
 * Collects the atoms and bonds of a structure, then checks them against the molecular formula. The
 * calls run init, add_atom for each atom, add_bond, then finish, which drops explicit hydrogens
 * and derives the implied ones from free valences. All n announced atoms should be in before
 * finish, because add_bond checks atom numbers against n while finish sizes its arrays by the
 * atoms present. A failed step clears ok, and only init sets it again.
 */
#include "spectra/structform.h"

#include <algorithm>

#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"

bool structform::init(const EmpForm& spectrumFormula, uint32_t atoms) {
  ok = true;
  inconsistent = false;
  implicitHydrogens = 0;
  chargesPresent = false;
  totalCharge = 0;
  n = atoms;
  // The number of atom pairs, 6 for 4 atoms, limits add_bond until finish puts in the real bond
  // count.
  bondCount = n > 0 ? n * (n - 1) / 2 : 0;
  formula = spectrumFormula;
  // Entry 0 of each array is padding, so atoms and bonds count from 1.
  symbols.assign(1, std::string());
  hydrogens.assign(1, 0);
  x.assign(1, 0.0f);
  y.assign(1, 0.0f);
  z.assign(1, 0.0f);
  charges.assign(1, 0);
  bonds.assign(1, {0, 0, 0});
  return ok;
}

bool structform::add_atom(std::string_view symbol, float ax, float ay, float az, int32_t charge) {
  if (atoms_added() >= n) {
    ok = false;
    return ok;
  }
  symbols.emplace_back(symbol);
  x.push_back(ax);
  y.push_back(ay);
  z.push_back(az);
  charges.push_back(charge);
  hydrogens.push_back(0);
  if (charge != 0) {
    chargesPresent = true;
    totalCharge += charge;
    if (symbol == "H") LogInputError("charge at Hydrogen");
  }
  return ok;
}

bool structform::add_bond(int32_t a, int32_t b, int32_t multiplicity) {
  const int32_t lo = std::min(a, b);
  const int32_t hi = std::max(a, b);
  if (lo < 1 || static_cast<uint32_t>(hi) > n) {
    ok = false;
    return ok;
  }
  // A pair given again adds nothing; with a different multiplicity the first one stays and ok is
  // cleared.
  for (size_t i = 1; i < bonds.size(); ++i) {
    if (bonds[i][0] == lo && bonds[i][1] == hi) {
      if (bonds[i][2] != multiplicity) ok = false;
      return ok;
    }
  }
  if (bonds.size() - 1 >= bondCount) {
    ok = false;
    return ok;
  }
  bonds.push_back({lo, hi, multiplicity});
  return ok;
}

unsigned structform::FormulaHydrogens() const {
  const atomtab* t = formula.table;
  if (t == nullptr || t->hIndex == 0 || t->hIndex > formula.counts.size()) return 0;
  // hIndex counts from 1, counts from 0.
  return formula.counts[t->hIndex - 1];
}

bool structform::finish(int32_t explicitHydrogens) {
  const uint32_t atoms = atoms_added();
  if (explicitHydrogens != 0) {
    std::vector<int32_t> renumber(atoms + 1, 0);
    int32_t heavy = 0;
    for (uint32_t i = 1; i <= atoms; ++i) {
      if (symbols[i] != "H") {
        renumber[i] = ++heavy;
      } else if (charges[i] != 0) {
        WriteWarning("charge on Hydrogen");
        ok = false;
        return false;
      }
    }
    // Without its hydrogens C2H6O must leave 9 - 6 = 3 atoms. Both refusals come before anything
    // is changed.
    if (static_cast<long long>(heavy) != static_cast<long long>(formula.NumAtoms()) - FormulaHydrogens()) {
      WriteWarning("wrong number of Hydrogen(1)");
      ok = false;
      return false;
    }
    std::vector<std::array<int32_t, 3>> kept(1, {0, 0, 0});
    for (size_t i = 1; i < bonds.size(); ++i) {
      const int32_t a = renumber[static_cast<size_t>(bonds[i][0])];
      const int32_t b = renumber[static_cast<size_t>(bonds[i][1])];
      // Bonds to hydrogen map to 0 and drop out. For atoms C, H, O the numbers become 1, 0, 2, so
      // bond 1-3 turns into 1-2.
      if (a != 0 && b != 0) kept.push_back({a, b, bonds[i][2]});
    }
    bonds.swap(kept);
    bondCount = static_cast<uint32_t>(bonds.size() - 1);
    // Moving within the same arrays works because a new number is never above the old one, so no
    // unread atom is overwritten.
    for (uint32_t i = 1; i <= atoms; ++i) {
      const auto to = static_cast<size_t>(renumber[i]);
      if (to == 0) continue;
      symbols[to] = symbols[i];
      x[to] = x[i];
      y[to] = y[i];
      z[to] = z[i];
      charges[to] = charges[i];
    }
    const auto size = static_cast<size_t>(heavy) + 1;
    symbols.resize(size);
    x.resize(size);
    y.resize(size);
    z.resize(size);
    charges.resize(size);
    hydrogens.assign(size, 0);
    n = static_cast<uint32_t>(heavy);
  } else {
    bondCount = static_cast<uint32_t>(bonds.size() - 1);
  }

  const atomtab* t = formula.table;
  if (t == nullptr) {
    ok = false;
    return false;
  }
  std::vector<int32_t> free(symbols.size(), 0);
  for (size_t i = 1; i < symbols.size(); ++i) {
    unsigned e = 0;
    for (unsigned k = 1; k <= t->count; ++k)
      if (t->symbol[k] == symbols[i]) {
        e = k;
        break;
      }
    if (e == 0 || t->nominalMass[e] > 999) {
      ok = false;
      return false;
    }
    // Starts as the full valence; the bonds below use it up.
    free[i] = t->valMinus2[e] + 2;
  }
  for (size_t i = 1; i < bonds.size(); ++i) {
    free[static_cast<size_t>(bonds[i][0])] -= bonds[i][2];
    free[static_cast<size_t>(bonds[i][1])] -= bonds[i][2];
  }
  implicitHydrogens = 0;
  hydrogens.assign(symbols.size(), 0);
  // What remains free is taken as hydrogen: in ethanol the carbons keep 4 - 1 = 3 and 4 - 2 = 2
  // and the oxygen 2 - 1 = 1, together 6.
  for (size_t i = 1; i < symbols.size(); ++i) {
    hydrogens[i] = free[i];
    implicitHydrogens += free[i];
  }
  // Returns ok rather than true, so an earlier failure in add_atom or add_bond still counts.
  if (implicitHydrogens == static_cast<int32_t>(FormulaHydrogens())) return ok;
  inconsistent = true;
  ok = false;
  return false;
}

bool structform::has_unbonded_atom() const {
  const uint32_t atoms = atoms_added();
  // Starts with each atom as unbonded and clears both ends of every bond.
  std::vector<bool> lone(atoms + 1, true);
  for (size_t i = 1; i < bonds.size(); ++i) {
    for (int k = 0; k < 2; ++k) {
      const auto a = static_cast<uint32_t>(bonds[i][static_cast<size_t>(k)]);
      if (a >= 1 && a <= atoms) lone[a] = false;
    }
  }
  for (uint32_t i = 1; i <= atoms; ++i)
    if (lone[i]) return true;
  return false;
}
