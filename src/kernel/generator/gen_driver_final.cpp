// The final test of a generator run: connectivity, duplicates by canonical
// form, and the verdict of the restriction manager.
#include <algorithm>

#include "kernel/generator/gen_driver.h"

void GEN_DRIVER::InitDuplicateHash() {
  if (!new_dup_store) return;
  dup_store.Init(50000);
  if (dup_store.ok)
    new_dup_store = false;
  else
    ok = false;
  // Acyclic structures go to a store of tree codes, whose answers are those
  // of canonical forms: both tell structures apart exactly up to an
  // isomorphism that keeps the atom states. The codes label atoms by their
  // state class in this pass, so they serve only formulas of one pass.
  dup_trees.Clear();
  tree_labels.clear();
  const int n = z_beschr.atomCount;
  // Fixed substructures split a formula into passes whose atoms are numbered
  // differently: their codes would not meet.
  if (restr.hybridOn || restr.aromaticFilterOn || restr.fixedOn || n >= 240) return;
  tree_labels.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int a = 1; a <= n; ++a) {
    if (z_beschr.capacities(KPOS, a) >= 16) {
      tree_labels.clear();
      return;
    }
    int first = a;
    for (int b = 1; b < a; ++b)
      if (z_beschr.IsEqual(a, b)) {
        first = b;
        break;
      }
    tree_labels[static_cast<std::size_t>(a)] = static_cast<int16_t>(first);
  }
}

bool GEN_DRIVER::FinalTest() {
  if (filter_mode) return FilterFinalTest();
  if (z_beschr.atomCount == 1) return true;

  // The core keeps the components of its structure: no search needed.
  if (!core.Components().Connected()) return false;

  if (restr.aromaticFilterOn) {
    InitDuplicateHash();
    if (!ok) return false;
    arom_mol = core.molecule;
    if (!arom_mol.ok) {
      ok = false;
      return false;
    }
    aromaticity_.Init(&arom_mol);
    if (aromaticity_.MarkiereAromaten(arom_mol.mult, arom_mol.nb)) {
      // The aromatic form: bonds of aromatic systems all 7, so that the
      // Kekule structures of one system share one canonical form.
      arom_mol.max_bond = 7;
      const int n = arom_mol.HeavyAtoms();
      for (int a = 1; a <= n; ++a) arom_mol.valenz(KPOS, a) = 0;
      for (int a = 1; a <= n; ++a)
        for (int k = 1; k <= arom_mol.nb.X2Used(KPOS, a); ++k) {
          const int m = arom_mol.mult(KPOS, a, k);
          const int b = arom_mol.nb(KPOS, a, k);
          arom_mol.valenz(KPOS, a) = static_cast<int8_t>(arom_mol.valenz(KPOS, a) + m);
          arom_mol.valenz(KPOS, b) = static_cast<int8_t>(arom_mol.valenz(KPOS, b) + m);
        }
      int largest = 0;
      for (int a = 1; a <= n; ++a) largest = std::max<int>(largest, arom_mol.valenz(KPOS, a));
      arom_mol.max_valenz = static_cast<int16_t>(largest);
      // The aromatic form stands for the class: its group is the one the symmetry restrictions judge, and it
      // enters the store only with a structure that passes, so that a Kekule form refused by a restriction that
      // reads the bonds as built leaves the class open to its other forms.
      if (!restr.TestFinal(SymmetryGroup(arom_mol)) || !ok) return false;
      if (!dup_store.InsertIfNew(&arom_mol, false)) {
        if (!dup_store.ok) ok = false;
        return false;
      }
      return true;
    }
  }
  if (UsesDuplicateStore()) {
    InitDuplicateHash();
    if (!ok) return false;
    const int n = z_beschr.atomCount;
    if (!tree_labels.empty() && actual_fill.bondCount == n - 1) {
      // Connected with n - 1 bonds: a tree.
      if (!dup_trees.InsertIfNew(n, tree_labels.data(), &actual_fill.stackFirst(KPOS, 1) - 1,
                                 &actual_fill.stackSecond(KPOS, 1) - 1, &actual_fill.stackMultiplicity(KPOS, 1) - 1))
        return false;
    } else if (!dup_store.InsertIfNew(&core.molecule, false)) {
      if (!dup_store.ok) ok = false;
      return false;
    }
  }
  return restr.TestFinal(SymmetryGroup(core.molecule));
}

bool GEN_DRIVER::UsesDuplicateStore() const {
  // An orderly pass (or one of canonical labelling filtered by the
  // canonicity test) returns one structure per isomorphism class of its atom
  // states, and those are exactly what canonical forms tell apart; with one
  // pass per formula (no hybridisation distributions) and no aromatic forms
  // in the store, the store would find no duplicate.
  const bool unique = core.FiltersCanonical() && !restr.aromaticFilterOn && !restr.hybridOn;
  return gen_method == 2 && !unique;
}

bool GEN_DRIVER::FinalTestTakesAll() const {
  return !filter_mode && !restr.aromaticFilterOn && !restr.JudgesFinal() && !UsesDuplicateStore();
}

void GEN_DRIVER::DecideCounting() {
  // Whether a canonical labelling pass filters by canonicity is known
  // once it has started: until then the core returns its structures.
  if (core.method == 2 && !core.PassStarted()) {
    counts_in_core_ = false;
    return;
  }
  pass_counted_ = pass_serial_;
  const bool caller_counts = sink_ != nullptr ? sink_->CountsOnly() : count_only;
  counts_in_core_ = caller_counts && core.options.connectedOnly && z_beschr.atomCount > 1 && FinalTestTakesAll();
  // A run on the caller's thread writes its first SAVE_MAX structures.
  count_after_saved_ = sink_ == nullptr && WritesOutput();
}

void GEN_DRIVER::TakeCounted() {
  const int64_t n = core.counted;
  core.counted = 0;
  accepted += static_cast<int32_t>(n);
  first_call = false;
  if (sink_ != nullptr) sink_->Counted(n);
  if (sink_ == nullptr && accepted == comp_max) counted_to_limit_ = true;
}

LABRA_TG* GEN_DRIVER::SymmetryGroup(MOLECULE& mol) {
  // The symmetry-class module is the only reader of the group.
  if (!restr.spruneOn) return nullptr;
  can_num.RunDefault(&mol, true);
  if (!can_num.ok) {
    ok = false;
    return nullptr;
  }
  return &can_num.GetAUT();
}

bool GEN_DRIVER::LoadFilterMol() {
  const int n = filter_mol.HeavyAtoms();
  if (n < 1) return false;
  z_beschr.Init(n);
  if (!z_beschr.ok) {
    ok = false;
    return false;
  }
  int sum = 0;
  for (int a = 1; a <= n; ++a) {
    z_beschr.names(KPOS, a) = filter_mol.atom_names(KPOS, a);
    z_beschr.charges(KPOS, a) = filter_mol.with_charges ? filter_mol.charges(KPOS, a) : int8_t{0};
    if (filter_mol.with_radicals && filter_mol.radicals(KPOS, a))
      z_beschr.radicals.Set(KPOS, a);
    else
      z_beschr.radicals.Reset(KPOS, a);
    z_beschr.capacities(KPOS, a) = static_cast<uint8_t>(filter_mol.valenz(KPOS, a));
    z_beschr.hydrogens(KPOS, a) = static_cast<uint8_t>(filter_mol.hanz(KPOS, a));
    sum += filter_mol.valenz(KPOS, a);
  }
  actual_fill.Init(n, std::max(sum / 2, 1));
  if (!actual_fill.ok) {
    ok = false;
    return false;
  }
  for (int a = 1; a <= n; ++a)
    for (int k = 1; k <= filter_mol.nb.X2Used(KPOS, a); ++k)
      actual_fill.AddBond(a, filter_mol.nb(KPOS, a, k), filter_mol.mult(KPOS, a, k));
  restr.Init(&z_beschr, &actual_fill, &brutto);
  if (!restr.ok) ok = false;
  return ok;
}

bool GEN_DRIVER::FilterFinalTest() {
  // The restrictions read a structure through the partial structure and the
  // atom states, so the molecule is loaded there as a finished pass.
  if (!LoadFilterMol()) return false;
  return restr.TestFinal(SymmetryGroup(filter_mol));
}
