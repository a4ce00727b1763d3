// Substructure files as the generator dialog and the ranking threads use them: listing a folder, testing
// whether a file holds a usable substructure, loading the fragment substructures, and finding which of
// them occur in a generated structure together with their formulas.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/foundation/lists.h"
#include "kernel/foundation/string_tg.h"

class EmpForm;
class MOLECULE;
class MOLECULE_MM;
class SUBSTR_INP;
class atomtab;

namespace substructure_ops {

// Stands for "no upper bound" in embedding counts.
inline constexpr int32_t kNoBound = 10000000;

// What match_substructures fills.
inline constexpr int kSetBits = 1;
inline constexpr int kCollectFormulas = 2;
inline constexpr int kCollectNames = 4;

}  // namespace substructure_ops

// The plain names of the entries of `folder` (files and sub-folders) inserted into `list`, which is
// emptied first; the number inserted. A folder that cannot be listed gives 0 and a warning. The working
// folder is never changed.
int32_t read_dir(const STRING_TG& folder, OrdList<STRING_TG>& list);

// Whether `path` holds a substructure (substructure file, molfile or SD file, or KBF list). Unless
// `admit_conditions`, nested substructure restrictions and branch conditions make it unusable; with
// `free_valence` it must keep a free valence on at least one atom, so that it can be part of a larger
// molecule.
bool read_substructure(const STRING_TG& path, bool free_valence, bool admit_conditions);

// Every name of `names` whose file in the fragments folder is usable with a free valence and without
// nested conditions, loaded into `subs` in list order, each named as in the list. True.
bool read_substructures(const OrdList<STRING_TG>& names, std::vector<SUBSTR_INP>& subs);

// For each substructure that occurs in the structure (formula containment first, then the embedding
// search): flag kSetBits sets its bit, kCollectFormulas keeps its formula, kCollectNames its name. The
// formulas and names are emptied in any case, the bits only with kSetBits. True.
bool match_substructures(MOLECULE_MM& structure, std::vector<SUBSTR_INP>& subs, atomtab& table, int flags);

// Whether the number of embeddings of `sub` in `molecule` lies in lo..hi (hi kNoBound: at least lo). The
// count stops as soon as the answer is certain.
bool check_embeddings(MOLECULE& molecule, SUBSTR_INP& sub, int32_t lo, int32_t hi);

// The smallest formula every molecule holding `sub` must have: its atoms by their main type ("A" counts
// for nothing) and at least the element counts of its branch conditions given by names. The formula's
// valid flag.
bool substructure_formula(const SUBSTR_INP& sub, EmpForm& formula);

// The formula of `molecule`: its heavy atoms by name and its hydrogens. True.
bool molecule_formula(const MOLECULE& molecule, EmpForm& formula);
