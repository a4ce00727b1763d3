#include "kernel/symmetry/can_hash.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/one_based.h"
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
    // Rows get their room when the first form is filed under them: a run
    // makes a table per store and fills only part of most.
    buckets_ = VEK_2D<int32_t>();
    buckets_.ReAlloc("can_hash", __LINE__, size);
    if (!buckets_.ok) {
      ok = false;
      return;
    }
  }
  buckets_.X1Used() = size;
  // Every pass empties the table: one fill, not a checked write per bucket.
  int32_t* used = OneBasedUsed(buckets_, "can_hash");
  std::fill(used + 1, used + size + 1, 0);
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
  if (numbering_.Stopped()) return;  // no form: the caller is being stopped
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
    k_ = k_ == 4 ? 0 : k_ + 1;  // the counter mod 5, without a division per term
    h_ += static_cast<uint32_t>(value) * static_cast<uint32_t>(kWeights[k_]);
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
  if (n < 1) {
    h.Term(F.charge);
    h.Term(F.with_charges ? 1 : 0);
    h.Term(F.with_radicals ? 1 : 0);
  } else {
    // Every table is read through a view taken once: a look-up hashes each
    // form it is asked about.
    for (int i = 1; i <= n; ++i)
      for (const char* c = F.atom_names("can_hash", __LINE__, i).Text(); *c != '\0'; ++c)
        h.Term(static_cast<signed char>(*c));
    h.Term(F.charge);
    h.Term(F.with_charges ? 1 : 0);
    h.Term(F.with_radicals ? 1 : 0);
    const int8_t* charges = F.with_charges ? OneBased(F.charges, "can_hash") : nullptr;
    const int8_t* valenz = OneBased(F.valenz, "can_hash");
    const int8_t* hanz = OneBased(F.hanz, "can_hash");
    for (int i = 1; i <= n; ++i) {
      if (charges != nullptr) h.Term(charges[i]);
      if (F.with_radicals) h.Term(F.radicals("can_hash", __LINE__, i) ? 1 : 0);
      h.Term(valenz[i]);
      h.Term(hanz[i]);
    }
    for (int i = 1; i <= n; ++i) {
      const int len = F.nb.X2Used("can_hash", __LINE__, i);
      if (len < 1) continue;
      const int16_t* nb = OneBased(F.nb, i, "can_hash");
      const int8_t* mult = OneBased(F.mult, i, "can_hash");
      for (int j = 1; j <= len; ++j) {
        h.Term(nb[j]);
        h.Term(mult[j]);
      }
    }
  }
  int r = h.Value() % table_size_;
  if (r < 0) r = -r;
  hash_ = r + 1;
  return hash_;
}

namespace {

// The bytes of a record behind its leading name, which the comparison of
// molecules passes over.
struct Body {
  const uint8_t* bytes;
  std::size_t length;
};

Body BodyOf(const uint8_t* record, std::size_t length) {
  // The generator's forms have no name.
  if (length > 0 && record[0] == 0) return Body{record + 1, length - 1};
  const void* end_of_name = std::memchr(record, 0, length);
  if (end_of_name == nullptr) return Body{record + length, 0};
  const std::size_t skip = static_cast<std::size_t>(static_cast<const uint8_t*>(end_of_name) - record) + 1;
  return Body{record + skip, length - skip};
}

}  // namespace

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
  if (!ok || numbering_.Stopped()) return false;
  const int h = HashValue();
  const int len = buckets_.X2Used("can_hash", __LINE__, h);
  if (WriteMoleculeRecord(form_, record_, stream_) != 0) {
    // No record: the store cannot keep the form, but it still answers for
    // what it holds, comparing molecule by molecule.
    for (int j = 1; j <= len; ++j) {
      LeseMol(buckets_("can_hash", __LINE__, h, j));
      if (!ok) return false;
      if (form_ == read_back_) return false;
    }
    ok = false;
    return false;
  }
  // Two written forms are equal molecules exactly when their records agree
  // behind the name (the record holds every compared member and derives the
  // rest), so the stored records are compared as bytes, never read back.
  if (len > 0) {
    const Body mine = BodyOf(record_.data(), record_.size());
    const int32_t* row = OneBased(buckets_, h, "can_hash");
    const int64_t* ends = OneBased(ends_, "can_hash");
    const uint8_t* arena = &arena_("can_hash", __LINE__, 0);
    for (int j = 1; j <= len; ++j) {
      const int k = row[j];
      const int64_t start = k == 1 ? 0 : ends[k - 1];
      const Body stored = BodyOf(arena + start, static_cast<std::size_t>(ends[k] - start));
      if (stored.length == mine.length && std::memcmp(stored.bytes, mine.bytes, mine.length) == 0) return false;
    }
  }
  Append();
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
  // A form the record cannot hold is a failure of the store, not of the
  // program.
  if (WriteMoleculeRecord(form_, record_, stream_) != 0) {
    ok = false;
    return;
  }
  Append();
}

void CANHASH::Append() {
  // The arena grows to the record.
  const int32_t size = static_cast<int32_t>(record_.size());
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
  if (size > 0) std::memcpy(&arena_("can_hash", __LINE__, 0) + used, record_.data(), static_cast<std::size_t>(size));
  ++count_;
  ends_("can_hash", __LINE__, count_) = used + size;
  ends_.x1_used = count_;
  arena_.x1_used = used + size;

  const int h = hash_;
  int& len = buckets_.X2Used("can_hash", __LINE__, h);
  if (len == buckets_.X2Dim("can_hash", __LINE__, h)) {
    buckets_.ReAlloc("can_hash", __LINE__, h, len == 0 ? kBucketStart : 2 * len);
    if (!buckets_.ok) {
      ok = false;
      return;
    }
  }
  buckets_("can_hash", __LINE__, h, ++len) = count_;
}
