/*
 * Lists substructure files, loads the usable ones and finds which of them occur in a generated
 * structure. read_substructures filters names through read_substructure and fills a vector, which
 * match_substructures then walks for each structure. There a comparison of element counts comes
 * before the embedding search in check_embeddings, so the costly step is skipped for patterns
 * whose atoms the molecule lacks. The formula functions fill an EmpForm that must already be tied
 * to an atom table.
 */
#include "handover/substructure_ops.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "kernel/foundation/ms_paths.h"
#include "kernel/molecule/molecule.h"
#include "kernel/substructure/subsearch.h"
#include "kernel/substructure/substr_inp.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"
#include "spectra/molecule_mm.h"

namespace {

using substructure_ops::kNoBound;

// A pair with no entry in the adjacency never limits the atom.
constexpr int kNoPairEntry = 100;

// Looks for a row with at least one member; rows that are allocated but empty do not make a
// condition.
bool HasConditions(const SUBSTR_INP& s) {
  for (int i = 1; i <= s.sub_res_files.X1Used(); ++i)
    if (s.sub_res_files.X2Used(KPOS, i) > 0) return true;
  for (int i = 1; i <= s.branches.X1Used(); ++i)
    if (s.branches.X2Used(KPOS, i) > 0) return true;
  return false;
}

// An atom qualifies when the largest valence among its types exceeds the sum of the smallest bond
// entries to all other atoms. With valence 4 and smallest entries 1 and 2 the test is 4 > 3, so
// one valence is free; with 2 and 2 it fails. One qualifying atom is enough.
bool HasFreeValence(const SUBSTR_INP& s) {
  const int n = s.AtomCount();
  for (int i = 1; i <= n; ++i) {
    int largest = 0;
    for (int k = 1; k <= s.atoms.X2Used(KPOS, i); ++k) largest = std::max<int>(largest, s.atoms(KPOS, i, k).valence);
    int bonds = 0;
    for (int j = 1; j <= n; ++j) {
      if (j == i) continue;
      const bool listed = i <= s.adj.x1_used && j <= s.adj.X2Used(KPOS, i) && s.adj.X3Used(KPOS, i, j) > 0;
      if (!listed) {
        // A single unlisted pair adds 100, so the atom then qualifies only with a valence above
        // that.
        bonds += kNoPairEntry;
        continue;
      }
      // Several entries for one pair are alternatives, and the smallest leaves the most valence
      // free: entries 1 and 2 add 1.
      int smallest = s.adj(KPOS, i, j, 1);
      for (int l = 2; l <= s.adj.X3Used(KPOS, i, j); ++l) smallest = std::min<int>(smallest, s.adj(KPOS, i, j, l));
      bonds += smallest;
    }
    if (largest > bonds) return true;
  }
  return false;
}

bool LoadAny(SUBSTR_INP& s, const STRING_TG& path) {
  int8_t kind = kSubstrFileAny;
  return Lese_SUBSTR(s, path, kind, 1, -1);
}

// Sets a minimum and does not add: a count of 2 becomes 3 for at_least 3 and stays 2 for at_least
// 1.
void Raise(EmpForm& f, const char* symbol, unsigned at_least) {
  unsigned& c = f.CountOf(symbol);
  if (c < at_least) c = at_least;
}

}  // namespace

int32_t read_dir(const STRING_TG& folder, OrdList<STRING_TG>& list) {
  list.clear();
  std::error_code ec;
  std::filesystem::directory_iterator it(folder.Text(), ec);
  if (ec) {
    // The folders read this way are optional parts of an installation: one that is not there holds nothing.
    if (ec != std::errc::no_such_file_or_directory) ms_paths.LogWarning(KPOS, "Can't change dir");
    return 0;
  }
  int32_t count = 0;
  // A failing increment sets ec and turns the iterator into the end iterator, so the loop stops
  // and the names gathered so far are kept.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    if (list.insert(STRING_TG(name.c_str()))) ++count;
  }
  if (ec) ms_paths.LogWarning(KPOS, "Can't execute findclose");
  return count;
}

bool read_substructure(const STRING_TG& path, bool free_valence, bool admit_conditions) {
  auto s = std::make_unique<SUBSTR_INP>();
  if (!LoadAny(*s, path)) return false;
  if (!admit_conditions && HasConditions(*s)) return false;
  if (free_valence) return HasFreeValence(*s);
  return true;
}

bool read_substructures(const OrdList<STRING_TG>& names, std::vector<SUBSTR_INP>& subs) {
  const std::string folder = ms_paths.fragments_dir;
  // These pointers refer to elements of `names`, which must stay unchanged until the second loop
  // is done. The first pass finds the number of usable files, so the vector is sized once and each
  // file is read straight into its final place.
  std::vector<const STRING_TG*> usable;
  for (const ListElem<STRING_TG>* e = names.getHead(); e != nullptr; e = e->next) {
    const STRING_TG path((folder + e->value.Text()).c_str());
    if (read_substructure(path, true, false)) usable.push_back(&e->value);
  }
  subs.clear();
  subs.resize(usable.size());
  for (std::size_t i = 0; i < usable.size(); ++i) {
    const STRING_TG path((folder + usable[i]->Text()).c_str());
    if (!LoadAny(subs[i], path)) ms_paths.LogWarning(KPOS, "couldn't read substructure");
    subs[i].name = *usable[i];
  }
  return true;
}

bool match_substructures(MOLECULE_MM& structure, std::vector<SUBSTR_INP>& subs, atomtab& table, int flags) {
  const int n = static_cast<int>(subs.size());
  if ((flags & substructure_ops::kSetBits) != 0) {
    structure.substructureBits.ReAlloc(KPOS, n);
    structure.substructureBits.Clear();
  }
  structure.fragmentFormulas.clear();
  structure.substructureNames.clear();
  MOLECULE* molecule = structure.GetMolecule();
  if (molecule == nullptr) return true;
  EmpForm whole(table);
  molecule_formula(*molecule, whole);
  for (int i = 1; i <= n; ++i) {
    // Bit i belongs to subs[i - 1], so the meaning of the bits depends on the order of `subs`.
    SUBSTR_INP& sub = subs[static_cast<std::size_t>(i - 1)];
    EmpForm part(table);
    // The formula test is cheap; the embedding search runs only where the atoms are there.
    if (!substructure_formula(sub, part) || !whole.Contains(part)) continue;
    // With a minimum of 1 and no upper bound the search ends at the first embedding.
    if (!check_embeddings(*molecule, sub, 1, kNoBound)) continue;
    if ((flags & substructure_ops::kSetBits) != 0) structure.substructureBits.Set(KPOS, i);
    if ((flags & substructure_ops::kCollectFormulas) != 0) structure.fragmentFormulas.insert(part);
    if ((flags & substructure_ops::kCollectNames) != 0) structure.substructureNames.insert(sub.name);
  }
  return true;
}

// For 2..4 the fifth embedding gives false at once, while a search that ends after three gives
// true. Without an upper bound the answer is true as soon as `lo` is reached.
bool check_embeddings(MOLECULE& molecule, SUBSTR_INP& sub, int32_t lo, int32_t hi) {
  if (hi > kNoBound) {
    FatalError("Program reached bad line");
    return true;
  }
  // A pattern that fails its own input check cannot be searched.
  if (!sub.TestFormula(nullptr, 0, false)) return false;
  auto search = std::make_unique<SUBSEARCH>();
  search->accept_mode = 3;
  search->SetStructure(&sub, nullptr, nullptr, nullptr, &molecule);
  search->Init(&sub, &molecule, nullptr, nullptr, nullptr, 0, 0, nullptr);
  sub.ClearEmbeddings();
  int64_t count = 0;
  // One embedding per answer of the search, whatever number of hydrogen
  // choices it stands for.
  while (search->Next() != 0) {
    ++count;
    if (hi == kNoBound && count >= lo) return true;
    if (hi != kNoBound && count > hi) return false;
  }
  if (hi == kNoBound) return count >= lo;
  return lo <= count && count <= hi;
}

bool substructure_formula(const SUBSTR_INP& sub, EmpForm& formula) {
  // Reset before counting, because the flag is also the return value.
  formula.valid = true;
  formula.SetAll(0);
  formula.mass = 0;
  if (formula.table == nullptr) {
    ms_paths.LogError(KPOS, "");
    return true;
  }
  for (int i = 1; i <= sub.AtomCount(); ++i) {
    if (sub.atoms.X2Used(KPOS, i) < 1) continue;
    const STRING_TG& name = sub.atoms(KPOS, i, 1).name;
    if (name == "A") continue;
    ++formula.CountOf(name.Text());
  }
  for (int i = 1; i <= sub.branches.X1Used(); ++i)
    for (int j = 1; j <= sub.branches.X2Used(KPOS, i); ++j) {
      const SUBF_INP& b = sub.branches(KPOS, i, j);
      if (!b.name_flag) continue;
      // Names and counts are parallel lists; the loop stops at the end of the shorter one.
      for (int k = 1; k <= b.namen.x1_used && k <= b.na_anz.x1_used; ++k) {
        // A negative count has to be skipped before the cast, since -1 would become 4294967295 as
        // a minimum.
        if (b.namen(KPOS, k) == "A" || b.na_anz(KPOS, k) < 0) continue;
        // Two C atoms in the pattern and a branch count of 3 for C give 3 and not 5, which keeps
        // the formula a lower bound.
        Raise(formula, b.namen(KPOS, k).Text(), static_cast<unsigned>(b.na_anz(KPOS, k)));
      }
      // The input check keeps a hydrogen entry apart from the others.
      if (b.h_anz > 0) Raise(formula, "H", static_cast<unsigned>(b.h_anz));
    }
  formula.CalcMass();
  return formula.valid;
}

bool molecule_formula(const MOLECULE& molecule, EmpForm& formula) {
  formula.SetAll(0);
  formula.mass = 0;
  if (formula.table == nullptr) {
    ms_paths.LogError(KPOS, "");
    return true;
  }
  for (int i = 1; i <= molecule.HeavyAtoms(); ++i) ++formula.CountOf(molecule.atom_names(KPOS, i).Text());
  // Hydrogens are held as a number apart from the heavy atoms, so they are added in one step.
  if (molecule.h_anz > 0) formula.CountOf("H") += static_cast<unsigned>(molecule.h_anz);
  formula.CalcMass();
  return true;
}
