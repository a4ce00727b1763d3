// SUBFORMEL: a sub-formula that the structures must contain between occ_min
// and occ_max times as a connected piece (a branch, found by BRANCH_SEARCH),
// each occurrence weighted by the ways to pick the sub-formula's hydrogens
// from its atoms.
//
// A partial test runs a whole branch enumeration, so it runs only at chosen
// bond counts; its counts are kept per bond count and are not cleared when
// bonds are removed: with an unbounded maximum, a count at a lower bond count
// of the current structure that already reaches the minimum settles every
// later test, since branches never disappear when bonds are added.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/restrictions/branch_search.h"
#include "kernel/restrictions/restr_module.h"
#include "kernel/restrictions/subf_inp.h"

class SUBFORMEL : public RESTR_MODULE {
 public:
  static constexpr int32_t kUnbounded = 10000000;

  SUBF_INP input;
  int32_t occ_min = 0;
  int32_t occ_max = kUnbounded;

  SUBFORMEL() = default;
  SUBFORMEL(const SUBFORMEL& other) : RESTR_MODULE() { *this = other; }
  // Copies the references, the bounds and both entry lists with their flags;
  // the work state is not copied. Self-assignment changes nothing.
  SUBFORMEL& operator=(const SUBFORMEL& other);

  void SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* formula, Z_BESCHR* atoms) override;
  bool TesteInput() override { return input.TesteInput(); }
  bool TestFormula() override;
  void Init(int atomCount, bool fixedPresent) override;
  bool TestPartial(int i, int j, int m) override;
  int Priority() override;
  int PreferredAtom() override { return preferred_; }
  int ChooseAtom() override;
  bool TestFinal(LABRA_TG* group) override;

  int TotalCount();
  int PartialInterval();
  float PartialFactor();
  bool PartialDue();
  bool CountOccurrences(bool final);
  int FindAtom();
  int EntryCount() const { return input.EntryCount(); }

  int64_t Occurrences(int bondCount) const { return occurrences_[static_cast<std::size_t>(bondCount)]; }
  int32_t searchCount = 0;  // branch enumerations run

 private:
  bool FitsEntry(int atom, int entry) const;
  int EntryAtomCount(int entry) const;
  bool LookBack(int e) const;

  ACTUAL_FILL* fill_ = nullptr;
  BRUTTO_WEICH* formula_ = nullptr;
  Z_BESCHR* atoms_ = nullptr;
  int n_ = 0;
  BRANCH_SEARCH search_;
  std::vector<int64_t> occurrences_;  // per bond count: the count of the last search there
  std::vector<uint8_t> tested_;       // per bond count: a partial test ran there
  int current_ = 0;
  BITVEK candidates_;
  VEK_1D<int16_t> deficits_;
  int total_ = 0;
  int preferred_ = -1;
  int weight_ = 0;
  int startEntry_ = 1;
};
