// SUBSTR: one member of the generator's substructure list: a substructure
// with the number of times it may occur in every generated structure. While
// the generator builds a structure bond by bond the member judges its
// occurrence condition per depth (bond count): violated for good (0), met for
// good (1), undecided (2), or not searched at that depth (254, undecided).
#pragma once

#include <cstdint>

#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/substructure/subsearch.h"
#include "kernel/substructure/substr_inp.h"

class SUBSTR : public SUBSTR_INP {
 public:
  static constexpr int kUnbounded = 10000000;
  static constexpr uint8_t kNotSearched = 254;
  static constexpr uint8_t kNotAsked = 5;

  SUBSEARCH search;
  int pref_atom = -1;
  int pref_value = 0;
  VEK_1D<int16_t> embed_count;  // per depth
  VEK_1D<uint8_t> state;        // per depth
  VEK_2D<uint8_t> candidates;
  int incomplete = 0;
  int start_weight = 0;
  uint8_t is_makro = 0;
  // Off, the partial test gives 2 without a search (a member the driver
  // leaves to the final test).
  bool partial_test = true;

  SUBSTR() = default;
  // The substructure object and the two generator-only settings; searches
  // and per-depth state are not copied.
  SUBSTR(const SUBSTR& other) : SUBSTR_DATA(), MOL_ACCESS_MOL(), SUBSTR_INP() { *this = other; }
  SUBSTR& operator=(const SUBSTR& other);

  // Checks the member against the run's formula and the consistency of its
  // conditions; false after one warning in "karven.wrn" of the run folder.
  bool TesteInput(bool full_test);

  bool AtomMayBeHeavy(int i) const;
  void Init();
  uint8_t TestPartial();
  bool TestFinal();
  uint8_t CountEmbeddings(bool final);
  int ChooseAtom();
  int Priority();
  int FindPreferredAtom();
  // state(d) for a depth the list did not ask this member about.
  void SetState(int d, uint8_t v);

 private:
  bool CheckSet(int i);
  void PrepareSearch(int row);
  void GrowTables();
  int Ladder() const;

  VEK_2D<int> search_hits_;  // per depth and structure atom: how often the search leaned on it
};

// Closes a member: pattern atoms it does not bond may not map onto bonded
// structure atoms.
SUBSTR& MarkSubstr(SUBSTR& s);
