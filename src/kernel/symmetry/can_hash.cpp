#include "kernel/symmetry/can_hash.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "kernel/foundation/messages.h"
#include "kernel/files/molecule_record.h"

void CANHASH::Init(int size) {
  if (size < 1) {
    ok = false;
    return;
  }
  // A generator run empties its stores once per pass; keeping the storage of a
  // table of the same size spares tens of thousands of allocations each time.
  // Only capacities differ from a table made anew, and nothing reads them.
  const bool reuse = ok && table_size_ == size && buckets_.X1Dim() == size && arena_.x1_dim > 0 &&
                     ends_.x1_dim >= kListStep;
  table_size_ = size;
  if (!reuse) {
    buckets_ = VEK_2D<int32_t>();
    buckets_.REALLOC("can_hash", __LINE__, size, kBucketStart);
    if (!buckets_.ok) {
      ok = false;
      return;
    }
  }
  buckets_.X1Used() = size;
  for (int h = 1; h <= size; ++h) buckets_.X2Used("can_hash", __LINE__, h) = 0;
  if (!reuse) {
    arena_.FREE();
    arena_.ab0 = 1;  // byte offsets count from 0
    arena_.ReAlloc("can_hash", __LINE__, kBufferStart);
    ends_.FREE();
    ends_.ReAlloc("can_hash", __LINE__, kListStep);
  }
  capacity_ = kListStep;  // the list's room as the store reports it; kept storage beyond it is reused
  arena_.x1_used = 0;
  ends_.x1_used = 0;
  count_ = 0;
  if (!arena_.ok || !ends_.ok) ok = false;
}

void CANHASH::CanonForm() {
  MOLECULE* M = candidate_;
  const int n = M->atom_anz - M->h_anz;
  // A molecule without heavy atoms is numbered too: its form is empty.
  if (n >= 1) numbering_.Init("can_hash", __LINE__, n);
  if (numbering_.ok) numbering_.RunDefault(M, mitAUT_);
  if (mitAUT_ && numbering_.ok) {
    if (n >= 1) {
      group_.Init(n);
      group_ = numbering_.GetAUT();
    } else {
      group_.MakeEmpty();
    }
    if (!group_.ok) ok = false;
  }
  if (!numbering_.ok || !numbering_.GetCanonMol(&form_)) ok = false;
}

namespace {

// The hash's running sum: every term first advances the step counter, then
// adds its value times the counter's weight, in 32-bit arithmetic that wraps.
class HashSum {
 public:
  explicit HashSum(uint32_t start) : h_(start) {}
  void Term(int32_t value) {
    static constexpr int32_t kWeights[5] = {12345, -12748, 7, 900001, -55555};
    ++k_;
    h_ += static_cast<uint32_t>(value) * static_cast<uint32_t>(kWeights[k_ % 5]);
  }
  int32_t Value() const { return static_cast<int32_t>(h_); }

 private:
  uint32_t h_;
  int k_ = 2;
};

}  // namespace

int CANHASH::HashValue() {
  const MOLECULE& F = form_;
  const int A = F.atom_anz, H = F.h_anz, n = A - H;
  HashSum h(7u * static_cast<uint32_t>(H) - 12748u * static_cast<uint32_t>(A));
  for (int i = 1; i <= n; ++i) {
    const STRING_TG& name = F.atom_names("can_hash", __LINE__, i);
    for (const char* c = name.Text(); *c != '\0'; ++c) h.Term(static_cast<signed char>(*c));
  }
  h.Term(F.charge);
  h.Term(F.with_charges ? 1 : 0);
  h.Term(F.with_radicals ? 1 : 0);
  for (int i = 1; i <= n; ++i) {
    if (F.with_charges) h.Term(F.charges("can_hash", __LINE__, i));
    if (F.with_radicals) h.Term(F.radicals("can_hash", __LINE__, i) ? 1 : 0);
    h.Term(F.valenz("can_hash", __LINE__, i));
    h.Term(F.hanz("can_hash", __LINE__, i));
  }
  for (int i = 1; i <= n; ++i) {
    const int len = F.nb.X2Used("can_hash", __LINE__, i);
    for (int j = 1; j <= len; ++j) {
      h.Term(F.nb("can_hash", __LINE__, i, j));
      h.Term(F.mult("can_hash", __LINE__, i, j));
    }
  }
  int r = h.Value() % table_size_;
  if (r < 0) r = -r;
  hash_ = r + 1;
  return hash_;
}

bool CANHASH::InsertIfNew(MOLECULE* M, bool mitAUT) {
  candidate_ = M;
  mitAUT_ = mitAUT;
  if (!ok) return false;
  if (table_size_ < 1) {
    // no Init before the first insertion
    ok = false;
    return false;
  }
  CanonForm();
  if (!ok) return false;
  const int h = HashValue();
  const int len = buckets_.X2Used("can_hash", __LINE__, h);
  for (int j = 1; j <= len; ++j) {
    LeseMol(buckets_("can_hash", __LINE__, h, j));
    if (!ok) return false;
    if (form_ == read_back_) return false;
  }
  SchreibeMol();
  return ok;
}

void CANHASH::LeseMol(int k) {
  const int64_t end = ends_("can_hash", __LINE__, k);
  const int64_t start = k == 1 ? 0 : ends_("can_hash", __LINE__, k - 1);
  stream_.OpenString(&arena_("can_hash", __LINE__, 0) + start, static_cast<int32_t>(end - start), BSTbase::kModeRead);
  if (stream_.error != 0) {
    AppendErrorFile("CANHASH::LeseMol: error in opening binary stream\n");
    ok = false;
    return;
  }
  ReadMolecule(stream_, read_back_);
  if (stream_.error != 0) {
    AppendErrorFile("CANHASH::LeseMol: error in reading stored molecule\n");
    ok = false;
  }
}

void CANHASH::SchreibeMol() {
  // The buffer grows to the molecule's byte form; a form the record cannot
  // hold is a failure of the store, not of the program.
  const int32_t size = MoleculeRecordSize(form_);
  if (size < 0) {
    ok = false;
    return;
  }
  const int64_t used = arena_.x1_used;
  if (used + size > INT_MAX - 1) {
    ok = false;
    return;
  }
  if (used + size > arena_.x1_dim) {
    const int64_t grown = std::max<int64_t>(used + size, std::min<int64_t>(2 * int64_t{arena_.x1_dim}, INT_MAX - 1));
    arena_.ReAlloc("can_hash", __LINE__, static_cast<int>(grown));
    if (!arena_.ok) {
      ok = false;
      return;
    }
  }
  if (count_ + 2 >= capacity_) {
    ends_.ReAlloc("can_hash", __LINE__, capacity_ + kListStep);
    if (!ends_.ok) {
      ok = false;
      return;
    }
    capacity_ += kListStep;
  }
  stream_.OpenString(&arena_("can_hash", __LINE__, 0) + used, size, BSTbase::kModeWrite);
  WriteMolecule(stream_, form_);
  if (stream_.error != 0) {
    ok = false;
    return;
  }
  ++count_;
  ends_("can_hash", __LINE__, count_) = used + size;
  ends_.x1_used = count_;
  arena_.x1_used = used + size;

  const int h = hash_;
  int& len = buckets_.X2Used("can_hash", __LINE__, h);
  if (len == buckets_.X2Dim("can_hash", __LINE__, h)) {
    buckets_.ReAlloc("can_hash", __LINE__, h, 2 * len);
    if (!buckets_.ok) {
      ok = false;
      return;
    }
  }
  buckets_("can_hash", __LINE__, h, ++len) = count_;
}
