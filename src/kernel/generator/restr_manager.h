// RESTR_MANAGER: what the generator core asks about every bond it tries.
//
// The core builds structures bond by bond and asks the manager before each
// bond (TestBond), tells it about every bond placed and removed (AddBond,
// RemoveBond), and, when it generates by canonical labelling, lets it choose
// the atoms to fill (ChooseStartAtom, ChooseFirstAtom, proposedAtom). The
// driver asks it for the final verdict on every complete structure
// (TestFinal).
//
// Besides the restriction modules of the run, each behind its switch, the
// manager applies rules of its own: two atoms of capacity 1 never bond in a
// structure of more than two atoms; counters of terminal atoms and of
// unsaturation when a formula has many terminal atoms; a connectivity
// look-ahead every third bond; the ring-closure rule for formulas of equal
// atoms joined by single bonds; and the count of aromatic bonds.
//
// The cheap rules come first; the modules see the candidate as a trial bond
// that is added to the partial structure and removed again in place, so the
// partial structure's last-in, first-out order is never broken.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/foundation/array.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/generator/restr_module.h"
#include "kernel/generator/ring_closure_rule.h"
#include "kernel/generator/substr_fix_module.h"
#include "kernel/generator/substr_list_module.h"
#include "kernel/access/aromat_base.h"
#include "kernel/access/ring_cycle_anz.h"
#include "kernel/molecule/atom_spheres.h"
#include "kernel/molecule/connectivity.h"
#include "kernel/molecule/molecule.h"
#include "kernel/restrictions/bond_restr.h"
#include "kernel/restrictions/hybrid.h"
#include "kernel/restrictions/sprune.h"
#include "kernel/restrictions/subformel.h"

class ACTUAL_FILL;
class BRUTTO_WEICH;
class LABRA_TG;
class Z_BESCHR;

// What the manager applies beyond the run's restriction switches.
struct RESTR_MANAGER_OPTIONS {
  // The manager's own pruning rules (terminal pairs, counters, look-ahead,
  // ring closure). Every run keeps them on; off, the manager accepts every
  // bond its modules accept, which lets the core be checked against a
  // brute-force enumeration of all multigraphs, connected or not.
  bool ownRules = true;
};

class RESTR_MANAGER {
 public:
  // The check entries: each is a member operation (CheckAromatic ...) with
  // the arguments (mode, i, j, m, want). Mode 0 tests the candidate bond
  // (i, j, m) standing as a trial bond; mode 1 lets the module propose the
  // next atom (when `want`) and always answers true. The table holds the
  // entries by kind and Call dispatches them.
  enum class CheckEntry : uint8_t { kAromatic, kHybrid, kSubstrFix, kSprune, kBondRestr, kSubstrList, kSubformel };
  static constexpr int kMaxChecks = 19;

  bool ok = true;          // the core ends the pass when this is cleared
  int proposedAtom = -1;   // the atom to fill next (canonical labelling); -1: none
  int proposedWeight = 0;  // weight of that proposal; the largest weight wins
  uint8_t maxBond = 0;     // largest multiplicity of the input
  Z_BESCHR* atomStates = nullptr;
  ACTUAL_FILL* partial = nullptr;
  CONNECT_TEST connectTest;
  RESTR_MANAGER_OPTIONS options;
  bool ringClosureOn = false;
  RING_CLOSURE_TEST ringClosure;

  // The ten switches of the run: cleared at every run start and set by the
  // input transfer (fixedOn by the substructure preprocessing). The manager
  // never changes them.
  bool aromaticFilterOn = false;  // FILTER_AROMATIC_DOUBLETTES
  bool aromaticBondsOn = false;   // WITH_AROM_BOND_ANZ
  int32_t aromaticBondsMin = 0;
  int32_t aromaticBondsMax = 0;
  AROMAT_BASE aromaticity;    // marks the aromatic bonds for the count
  MOLECULE aromaticMolecule;  // the structure as a molecule for the aromatic-bond count
  bool hybridOn = false;
  RESTR_MODULE* hybrid = nullptr;
  bool chargeSplittingOn = false;
  bool fixedOn = false;
  std::vector<FIXED_SUBSTR_MODULE*> fixedSubstructures;  // their concrete forms for the pass
  ARRAY_BASE<SUBSTR> fixedInputs;  // the substructures fixed in this run, in the order they were chosen
  bool spruneOn = false;
  RESTR_MODULE* sprune = nullptr;
  bool ringCountsOn = false;
  RING_CYCLE_ANZ ringCounts;  // ring and cycle counts by size
  bool bondRestrOn = false;
  RESTR_MODULE* bondRestr = nullptr;
  bool substrListOn = false;
  RESTR_MODULE* substrList = nullptr;
  SUBSTR_LIST_MODULE substructures;  // the substructure list the input transfer fills
  bool subformelOn = false;
  std::vector<RESTR_MODULE*> subformeln;

  // The modules of this program, owned here; the input transfer points the
  // module pointers above at them.
  BondRestr bondCounts;
  SPRUNE symmetryClasses;
  HYBRID hybridisation;
  std::vector<std::unique_ptr<SUBFORMEL>> subformulae;
  // The concrete forms of the fixed substructures in the current pass, each
  // on atoms of its own; fixedSubstructures points at them.
  std::vector<std::unique_ptr<SUBSTR_FIX_MODULE>> fixedConcrete;

  CheckEntry checks[kMaxChecks] = {};  // entries 0 .. checkCount - 1 in registration order
  int checkCount = 0;

  // Terminal and unsaturation counters (formulas with many terminal atoms).
  bool connectivityOn = false;
  int openTerminals = 0;   // atoms of capacity 1 without a bond yet
  int terminalPlaces = 0;  // places for terminal atoms left on atoms of capacity above 1
  VEK_1D<int16_t> firstSkeletonBond;  // per atom: number of its first bond to a skeleton atom
  int unsaturation = 0;               // rings plus multiple bonds a structure must hold
  int unsaturationUsed = 0;
  VEK_1D<int16_t> bondUnsaturation;  // per bond number: the unsaturation it uses
  ATOM_SPHERES spheres;
  bool fixedConflict = false;  // a fixed substructure refused the candidate (reporting on)

  RESTR_MANAGER() = default;
  RESTR_MANAGER(const RESTR_MANAGER&) = delete;
  RESTR_MANAGER& operator=(const RESTR_MANAGER&) = delete;
  ~RESTR_MANAGER() = default;

  // True when TestBond accepts every bond that a caller refusing bonds after
  // which no completion is connected (`componentsTested`) accepts, and AddBond
  // and RemoveBond keep nothing any reader of a pass in atom order needs: no
  // module, counter or ring rule is on. The terminal-pair rule and the
  // look-ahead then only refuse what that caller already refuses, as long as
  // the pass has no atom of capacity 0.
  // No module proposes atoms to fill: canonical labelling fills them in
  // number order, as orderly generation does.
  bool FillsInNumberOrder() const {
    return checkCount == 0 && !fixedOn && !subformelOn && !spruneOn && !substrListOn && !hybridOn;
  }

  bool Idle(bool componentsTested) const {
    return checkCount == 0 && !ringCountsOn && !ringClosureOn && !connectivityOn && !fixedOn && !bondRestrOn &&
           !hybridOn && (componentsTested || !options.ownRules);
  }

  // Per pass, after the atom states are filled; the caller tests ok afterwards.
  void Init(Z_BESCHR* atoms, ACTUAL_FILL* partialStructure, BRUTTO_WEICH* formula);

  // Whether the candidate bond i-j of multiplicity m may be placed. The core
  // has already tested the capacities and the class order.
  bool TestBond(int i, int j, int m);

  // The bond i-j of multiplicity m is the newest bond of the partial
  // structure. With choose set the next atom to fill is proposed.
  void AddBond(int i, int j, int m, bool choose);

  // The bond i-j of multiplicity m has just been removed (it was the newest).
  void RemoveBond(int i, int j, int m);

  // The atom a structure starts from (canonical labelling without blocks).
  int ChooseStartAtom();

  // Proposes the first open atom after the block pairs.
  void ChooseFirstAtom();

  // Final test of the complete structure in the partial structure; `group`
  // is its automorphism group or null.
  bool TestFinal(LABRA_TG* group);
  // Whether TestFinal can refuse a structure: one of the modules it asks is on.
  bool JudgesFinal() const {
    return fixedOn || spruneOn || ringCountsOn || bondRestrOn || substrListOn || subformelOn || aromaticBondsOn;
  }

  // The aromatic-bond count: in a partial test only every sixth bond.
  bool TestAromatic(bool final);
  // False when some part of the structure can take no further bond and is
  // not the whole structure.
  bool CanStillConnect();

  // The check entries, registered by Init in this order.
  bool CheckAromatic(int mode, int i, int j, int m, bool want);
  bool CheckHybrid(int mode, int i, int j, int m, bool want);
  bool CheckSubstrFix(int mode, int i, int j, int m, bool want);
  bool CheckSprune(int mode, int i, int j, int m, bool want);
  bool CheckBondRestr(int mode, int i, int j, int m, bool want);
  bool CheckSubstrList(int mode, int i, int j, int m, bool want);
  bool CheckSubformel(int mode, int i, int j, int m, bool want);
  bool Call(CheckEntry entry, int mode, int i, int j, int m, bool want);

 private:
  bool IsTerminal(int a) const;
  bool IsSkeleton(int a) const;
  void Register(CheckEntry entry);
  void ProposeFrom(RESTR_MODULE* module);
  void InitCounters();
  bool RunChecks(int i, int j, int m);

  BITVEK openMarks_;  // work vector of CanStillConnect
};
