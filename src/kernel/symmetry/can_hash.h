// CANHASH: the store of canonical forms that rejects a molecule met before.
//
// A candidate is brought into canonical form by CAN_NUM, written as the
// compact byte record of BSTbase's molecule form, hashed into one of the
// table's buckets and compared with every record of that bucket as bytes
// (the records of two forms agree behind the molecule name exactly when the
// forms are equal molecules) and, when new, kept. The store only grows
// between Inits.
//
// A false answer of InsertIfNew means "seen before" only while ok is set; the
// caller tests ok to tell a failure from a duplicate. Once cleared, ok stays
// cleared until the object is made anew.
//
// Canonical forms depend on InsertIfNew's mitAUT for molecules with several
// equal isolated atoms (they are numbered at once without the group and
// branched on with it), so a store is fed with one setting throughout.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "kernel/foundation/binary_stream.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/symmetry/can_num.h"
#include "kernel/symmetry/labra.h"
#include "kernel/molecule/molecule.h"

class CANHASH {
 public:
  // Room of a bucket row when its first form comes, of the list after Init,
  // and its growth step.
  static constexpr int kBucketStart = 3;
  static constexpr int kListStep = 500;
  // Start size of the byte buffer; it grows to any molecule's byte form.
  static constexpr int kBufferStart = 20000;

  CANHASH() = default;
  CANHASH(const CANHASH&) = delete;
  CANHASH& operator=(const CANHASH&) = delete;
  // Stored strings, their list and the bucket table, then the group, both
  // molecules and the numbering (reverse member order).
  ~CANHASH() = default;

  // Empties the store and makes a table of `size` buckets (size >= 1; a
  // smaller size clears ok). An allocation failure clears ok.
  void Init(int size);

  // True when M was new and has been stored; false for a duplicate or a
  // failure (ok tells which), and false, with Stopped() set and nothing
  // stored, when a stop request cut the numbering short. M is only read.
  // With mitAUT the store's group receives a copy of M's automorphism group.
  bool InsertIfNew(MOLECULE* M, bool mitAUT);

  // The flag a stop request raises (see CAN_NUM::stop_request); null: never.
  void SetStopRequest(const std::atomic<int>* stop) { numbering_.stop_request = stop; }
  // The last InsertIfNew gave up on a stop request.
  bool Stopped() const { return numbering_.Stopped(); }

  // Canonical form of the current candidate into Form().
  void CanonForm();
  // Bucket (1..table size) of Form().
  int HashValue();
  // Reads stored molecule k back into ReadBack(). A look-up reads nothing
  // back, except for a form the record cannot hold.
  void LeseMol(int k);
  // Stores Form() as the next molecule and files it under the last hash.
  void SchreibeMol();

  const MOLECULE& Form() const { return form_; }
  const MOLECULE& ReadBack() const { return read_back_; }
  // The candidate's group after an InsertIfNew with mitAUT.
  LABRA_TG& Group() { return group_; }
  int TableSize() const { return table_size_; }
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  // Bytes held by the stored byte forms.
  int64_t StoredBytes() const { return arena_.x1_used; }
  // Size the write buffer has grown to.
  int BufferBytes() const { return arena_.x1_dim; }

  bool ok = true;

 private:
  int table_size_ = 0;
  CAN_NUM numbering_;
  MOLECULE form_;
  MOLECULE read_back_;
  int hash_ = 0;
  LABRA_TG group_;
  bool mitAUT_ = false;
  MOLECULE* candidate_ = nullptr;
  VEK_2D<int32_t> buckets_;
  // The stored byte forms one after the other; x1_used bytes are taken.
  // Each form is written straight into it, so it is also the write buffer.
  VEK_1D<uint8_t> arena_;
  // End offset of stored form k in the arena; form k starts where k-1 ends.
  VEK_1D<int64_t> ends_;
  int capacity_ = 0;
  int count_ = 0;
  BSTbase stream_;
  // The record of the current form, written once per look-up.
  std::vector<uint8_t> record_;

  // Keeps record_ as the next molecule, filed under the last hash.
  void Append();
};
