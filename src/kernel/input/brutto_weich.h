// BRUTTO_WEICH: the molecular formula of a generator run with count ranges
// ("soft" formula), its input checks, the queries of the restriction modules
// and the enumeration of every concrete formula that fits it.
//
// Every atom name has a count range and one or more atom types with their own
// ranges; optional name and type groups and hydrogen ranges and distributions
// narrow the choice. A concrete formula lists the heavy (non-hydrogen) atoms
// only, as kinds: an atom type whose valence is lowered by the hydrogens it
// carries, with that hydrogen count and a multiplicity. Hydrogen is the atom
// name "H"; "A" stands for any atom.
//
// Use: fill the input members (TransferFormula does it from an INPUTFILE40),
// TesteInput, then Init and Next until Next answers false.
#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/compositions.h"
#include "kernel/foundation/degree_sequence.h"
#include "kernel/foundation/int_pair.h"
#include "kernel/foundation/matrix.h"
#include "kernel/foundation/partition_vek.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/foundation/vek_3d.h"
#include "kernel/molecule/atomtyp.h"

// The maximum of a hydrogen range (hydrogens per name or per type) that
// bounds nothing; it must never act as a limit.
inline constexpr int16_t kNoHydrogenBound = 1000;
// A hydrogen maximum as a limit to compare with.
constexpr int32_t HydrogenLimit(int32_t max) { return max == kNoHydrogenBound ? INT32_MAX : max; }

class BRUTTO_WEICH {
 public:
  BRUTTO_WEICH() = default;
  BRUTTO_WEICH(const BRUTTO_WEICH&) = delete;
  BRUTTO_WEICH& operator=(const BRUTTO_WEICH&) = delete;
  ~BRUTTO_WEICH() = default;  // members go in reverse order of declaration

  // Checks the formula; the first failing check appends its message to
  // "karven.wrn" of the run folder and clears `ok`.
  void TesteInput();

  // Queries of the restriction modules; they judge by the maximum counts only.
  // Largest valence among the types of the names equal to `name`; at least 1.
  int32_t MaxValenz(const STRING_TG& name) const;
  // Sum of the maximum counts of all names: an upper bound of the atom count
  // of any concrete formula, hydrogens included.
  int32_t AtomAnz() const;
  // Sum of valence times maximum count over all types, halved.
  int32_t EdgeAnz() const;
  // Whether a formula can hold n atoms of type t ("A": n atoms at all).
  bool HasTyp(const ATOMTYP& t, int32_t n) const;
  // Whether a formula can hold n atoms of this name ("A": n atoms at all).
  bool HasName(const STRING_TG& name, int32_t n) const;

  // Prepares the enumeration; a failed allocation clears `ok`.
  void Init();
  // The next concrete formula into atomtypen_h / atomtypen_h_anz. False at the
  // end (with the no-isomers warning when nothing was delivered at all), when
  // `ok` went false, or with `stopped` set when the stop request was raised:
  // a formula with many optional names can have billions of candidates and
  // hardly a formula among them, so the walk reads the request before each
  // candidate. A later call goes on where the stopped one left off.
  bool Next();

  bool ok = true;
  const std::atomic<int>* stop_request = nullptr;  // null: never stops
  bool stopped = false;
  // With a count: after that many steps of the walk without a formula Next returns
  // false with `paused` set, so that its caller can show that the run lives;
  // the next call goes on. 0: never.
  int32_t pause_after = 0;
  bool paused = false;
  bool restart_pending = false;

  // ---- The formula as the input states it.
  int16_t charge = 0;
  bool with_charge_splitting = false;
  int16_t max_charge_atoms = 0;
  int16_t radikal = 0;
  int16_t max_bond = 3;
  bool with_atom_anz = false;
  int16_t atom_min = 0;
  int16_t atom_max = 0;
  bool with_edge_anz = false;
  int16_t kant_min = 0;
  int16_t kant_max = 0;
  ARRAY<STRING_TG> atomnamen;
  VEK_1D<int16_t> atom_min_anz;
  VEK_1D<int16_t> atom_max_anz;
  VEK_2D<int16_t> na_logo;
  VEK_1D<int16_t> na_logo_min;
  VEK_1D<int16_t> na_logo_max;
  MATRIX<ATOMTYP> atomtypen;
  VEK_2D<int16_t> atomtyp_min;
  VEK_2D<int16_t> atomtyp_max;
  MATRIX<INT_PAIR> typ_logo;
  VEK_1D<int16_t> typ_logo_min;
  VEK_1D<int16_t> typ_logo_max;
  VEK_1D<int16_t> H_pro_Name_min;  // kNoHydrogenBound as a maximum means no bound
  VEK_1D<int16_t> H_pro_Name_max;
  VEK_2D<int16_t> name_H;
  VEK_2D<int16_t> name_H_min;
  VEK_2D<int16_t> name_H_max;
  VEK_2D<int16_t> H_pro_Typ_min;
  VEK_2D<int16_t> H_pro_Typ_max;
  VEK_3D<int16_t> typ_H;
  VEK_3D<int16_t> typ_H_min;
  VEK_3D<int16_t> typ_H_max;

  // ---- Working state of the enumeration.
  VEK_1D<int16_t> name_anz;   // count of each name
  VEK_2D<int16_t> typ_anz;    // count of each (name, type)
  VEK_3D<int16_t> typ_h_anz;  // cell (i, j), entry h: atoms of the type with h hydrogens
  DEGREE_SEQUENCE degree_test;
  VEK_1D<int16_t> h_name_anz;  // hydrogens carried by the atoms of each name
  ZerlegungBereich_Vek name_zerlegung;
  ARRAY_BASE<Zerlegung_Vek> typ_zerlegung;
  Zerlegung_Vek h_zerlegung;
  ARRAY_BASE<Partition_Vek> h_partition;
  ARRAY<INT_PAIR> h_carriers;  // (name, type) of every hydrogen carrier
  int32_t h_total = 0;
  int16_t heavy_anz = 0;
  int32_t formel_anz = 0;
  // The current concrete formula.
  ARRAY<ATOMTYP_H> atomtypen_h;
  VEK_1D<int16_t> atomtypen_h_anz;

 private:
  // Where Next goes on: the level whose enumerator advances next.
  enum class Step : uint8_t { kAdvanceNames, kTestTypes, kAdvanceTypes, kAdvanceHydrogen, kAdvanceAtoms, kFinished };

  int32_t NameCount() const { return atomnamen.x1_used; }
  int32_t TypeCount(int32_t i) const { return atomtypen.X2Used(KPOS, i); }
  bool IsHydrogen(int32_t i) const;
  // Number of the name "H", 0 when there is none.
  int32_t HydrogenName() const;
  int32_t LargestAtomCount() const;
  // Most hydrogens one atom of type (i, j) can carry in the current formula.
  int32_t MostHydrogens(int32_t i, int32_t j) const;

  bool Start();
  bool NextNameVector();
  bool TesteNamenLogik();
  bool InitTypZerlegung();
  bool NextTypSplit();
  bool TesteKanten();
  bool TesteTypLogik();
  bool TesteGradfolge();
  bool TesteLadung();
  bool InitHZerlegung();
  bool TesteHProName();
  bool InitHPartition();
  // Carriers from..m take their next (first after a restart) partitions,
  // backing up as needed; false when carrier 1 has no further one.
  bool AdvancePartitions(int32_t from);
  bool TesteNameH();
  bool ErzeugeAtomtypenH();
  bool TesteGradfolgeOhneH();
  bool StopRequested() {
    stopped = stop_request != nullptr && stop_request->load(std::memory_order_relaxed) != 0;
    return stopped;
  }
  // The tests every candidate split runs before it is handed out.
  enum class Delivery { kDelivered, kSkipped, kFailed };
  Delivery DeliverCurrent();

  Step step_ = Step::kAdvanceNames;
  int32_t since_pause_ = 0;  // steps of the walk in this call
  // Set by InitHPartition when a carrier can have no partition at all.
  bool partitions_impossible_ = false;
};
