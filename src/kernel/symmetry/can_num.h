// CAN_NUM: canonical numbering of the heavy atoms of a molecule, with its
// automorphism group on request.
//
// The method searches over individualisations of an ordered partition of the
// atoms. The partition starts from the atoms' invariant records and is refined
// by the bond multiplicities to the atoms numbered so far. Each complete path
// is a numbering whose code is the sequence, position by position, of name,
// charge, radical flag, hydrogen count and the multiplicities to all earlier
// positions; the canonical numbering is the one with the greatest code (among
// equal codes the first found). Branches whose partial code falls behind the
// best are cut; a leaf with the best code is an automorphism and sends the
// search back to the level where it parted from the best path.
//
// Two molecules that differ only in the order of their atoms get equal
// renumbered copies (GetCanonMol) under MOLECULE::operator==.
//
// Work arrays are sized for the largest molecule seen and reused: once warmed
// up, Run allocates nothing (the records' atom names aside, which reuse their
// buffers while the name lengths repeat).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "kernel/foundation/array.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/symmetry/can_num_atom.h"
#include "kernel/symmetry/labra.h"
#include "kernel/molecule/molecule.h"

class CAN_NUM {
 public:
  CAN_NUM() = default;
  CAN_NUM(const CAN_NUM&) = delete;
  CAN_NUM& operator=(const CAN_NUM&) = delete;
  ~CAN_NUM() = default;

  // Sizes the work arrays for dim heavy atoms; grows only. dim < 1 is fatal.
  void Init(const char* file, int line, int dim);

  // Run with the geometry option off; the entry every caller uses.
  void RunDefault(MOLECULE* M, bool mitAUT) { Run(M, mitAUT, false); }

  // Canonical numbering of M and, with mitAUT, its automorphism group. The
  // work arrays grow to M's heavy-atom count when Init left them smaller.
  // A molecule whose stored multiplicities disagree with its max_bond field
  // is numbered with the real largest multiplicity, and the first such
  // molecule of this object writes a warning. The geometry option is
  // accepted and has no effect: numberings never look at coordinates.
  // Clears ok when an allocation fails; the results are then not to be used.
  void Run(MOLECULE* M, bool mitAUT, bool geometry);

  // The group of the last Run; fatal when that Run had mitAUT false. Its base
  // is the canonical numbering. For a molecule without heavy atoms it is the
  // empty group of degree 0.
  LABRA_TG& GetAUT();

  // Writes the renumbered copy of the last Run's molecule into T (which may
  // be that molecule itself). False when an allocation fails.
  bool GetCanonMol(MOLECULE* T);

  // Canonical number i's atom (1..n) of the last Run.
  int CanonAtom(int i) const { return best_("can_num", __LINE__, i); }
  int AtomCount() const { return n_; }

  // Orders the atoms by their invariant records alone, as for names longer
  // than eight bytes, multiplicities above 8 or more than 256 atoms; tests
  // check the packed order of every other molecule against it.
  void SetOrderByRecords(bool on) { by_records_ = on; }
  // Whether the last Run ordered the atoms by the packed keys.
  bool OrderedByPackedKeys() const { return packed_; }

  bool ok = true;

  // Read by the search before every branch it tries: while it holds a
  // non-zero value, Run gives up at once and Stopped() answers true. The
  // numbering of a large partial structure can take minutes; a run being
  // stopped must not wait for it. Null: never stops.
  const std::atomic<int>* stop_request = nullptr;
  // The last Run gave up on a stop request: its results are not to be used.
  bool Stopped() const { return stopped_; }

 private:
  // Steps of Run (can_num.cpp).
  bool CheckMaxBond(int real);
  void InitPartition();
  bool PackedKeys();
  void RecordKeys();
  void BuildCells();
  void BuildAUT();
  bool GrowAutomorphisms();
  // Search (can_num_search.cpp).
  void Refine(int L);
  bool Search(int d);
  int Compare(int L);
  void StoreLeaf(int L);
  // GetCanonMol into another record.
  bool WriteCanonMol(MOLECULE& T);

  bool geometry_ = false;
  MOLECULE* M_ = nullptr;
  int n_ = 0;         // heavy atoms of the last Run
  int dim_ = 0;       // size the work arrays hold
  int max_bond_ = 0;  // largest multiplicity used for splitting
  bool max_bond_warned_ = false;

  // Symmetric multiplicity matrix, 0 for no bond.
  VEK_2D<char> mult_matrix_;
  // The ordered partition of each level: all atoms in cell order (`lab_`),
  // and for every position that starts a cell the cell's last position
  // (`cell_end_`). Numbered atoms sit in cells of one; the cells of a level
  // are its cells of two or more atoms, in position order.
  VEK_2D<int> lab_;
  VEK_2D<int> cell_end_;
  // Refine's view of the level it refines: the position of every atom, the
  // start of every position's cell, the cells a splitter touches, and for
  // the neighbours in one cell their sort keys (multiplicity, position) and
  // their positions. InitPartition borrows them (all but cell_start_) to
  // rank the atom names and order the records.
  VEK_1D<int> position_;
  VEK_1D<int> cell_start_;
  VEK_1D<int> touched_;
  VEK_1D<uint64_t> touched_masks_;
  VEK_1D<int> scratch_;
  VEK_1D<int> best_;       // atom at each position of the best numbering
  VEK_2D<int> prefix_;     // per level: the atoms numbered on the current path
  VEK_2D<int> splitters_;  // per level: atoms whose bonds still refine
  bool first_path_ = true;
  VEK_1D<int> best_lengths_;     // prefix length per level on the best path
  VEK_1D<int> current_lengths_;  // prefix length per level on the current path
  // Comparison of each level's prefix with the best numbering (0 or +1),
  // so that a level only compares the positions it added.
  VEK_1D<int> level_compare_;
  int parting_level_ = kNoParting;
  VEK_2D<int> automorphisms_;  // one row per automorphism; used rows = count
  VEK_1D<int> automorphism_levels_;
  LABRA_TG group_;
  bool mitAUT_ = false;
  VEK_2D<int16_t> neighbours_;  // every bond in the rows of both its atoms
  ARRAY_BASE<CAN_NUM_ATOM> atoms_;
  VEK_1D<int> order_;       // atom records in increasing record order
  VEK_1D<int> name_rank_;   // per atom: rank of its name in text order
  VEK_1D<int> name_table_;  // one atom per distinct name
  // Per atom: name rank, charge, radical flag and hydrogen count packed so
  // that one comparison orders atoms as the code does.
  VEK_1D<int64_t> atom_key_;
  VEK_1D<int> new_number_;  // inverse of the canonical numbering
  // Per atom: its name's first eight bytes as a number, and the first of the
  // two numbers that order the records (PackedKeys).
  VEK_1D<uint64_t> name_keys_;
  VEK_1D<uint64_t> sort_keys_;
  // Rows 1..dim of the matrix and of the neighbour lists (index 0 unused);
  // they move only when Init grows the arrays.
  std::vector<char*> matrix_rows_;
  std::vector<int16_t*> neighbour_rows_;
  int matrix_atoms_ = 0;  // the matrix is zero but for this many atoms' bonds
  bool by_records_ = false;
  bool packed_ = false;
  bool stopped_ = false;

  static constexpr int kNoParting = 10000;
};
