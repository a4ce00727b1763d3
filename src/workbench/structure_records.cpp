/*
 * Lays the records end to end in one byte vector, with ends_ marking where each one stops. Encode
 * yields either bytes or, when the record writer refuses the molecule, a shared copy that Append
 * files in held_ under the structure's index. Each structure adds exactly one end, held or not,
 * which keeps both kinds under the same numbering.
 */
#include "workbench/structure_records.h"

#include "kernel/files/molecule_record.h"
#include "kernel/foundation/binary_stream.h"
#include "kernel/molecule/molecule.h"

void StructureRecords::Encode(const MOLECULE& structure, BSTbase& stream, Entry& entry) {
  // The entry is reused from one structure to the next; a copy left in it would make Append ignore
  // the new record.
  entry.held.reset();
  if (WriteMoleculeRecord(structure, entry.record, stream) != 0) {
    entry.record.clear();
    entry.held = std::make_shared<const MOLECULE>(structure);
  }
}

void StructureRecords::Add(const MOLECULE& structure) {
  BSTbase stream;
  Entry entry;
  Encode(structure, stream, entry);
  Append(entry);
}

StructureRecords StructureRecords::FromNewestFirst(const std::vector<const MOLECULE*>& structures) {
  StructureRecords out;
  out.ends_.reserve(structures.size());
  BSTbase stream;
  Entry entry;
  for (auto m = structures.rbegin(); m != structures.rend(); ++m) {
    if (*m == nullptr) {
      // Repeating the last end gives a record of length 0 and keeps the later indexes in place.
      out.ends_.push_back(out.records_.size());  // an empty record, which reads as null
      continue;
    }
    Encode(**m, stream, entry);
    out.Append(entry);
  }
  return out;
}

void StructureRecords::Append(const Entry& entry) {
  if (entry.held) {
    // Must come before the push_back below: ends_.size() is still the index of the structure being
    // added.
    held_.emplace(ends_.size(), entry.held);
  } else {
    records_.insert(records_.end(), entry.record.begin(), entry.record.end());
  }
  ends_.push_back(records_.size());
}

void StructureRecords::Clear() {
  records_.clear();
  ends_.clear();
  held_.clear();
}

StructureRecords::Structure StructureRecords::At(std::size_t i) const {
  if (i >= ends_.size()) return nullptr;
  if (auto h = held_.find(i); h != held_.end()) return h->second;
  const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
  // With ends 40, 40, 95, record 1 is empty and reads as null, and record 2 spans bytes 40 up to
  // 95.
  if (begin == ends_[i]) return nullptr;
  auto m = std::make_shared<MOLECULE>();
  BSTbase stream;
  // The stream reads in place and writes nothing.
  stream.OpenString(const_cast<uint8_t*>(records_.data()) + begin, static_cast<int32_t>(ends_[i] - begin),
                    BSTbase::kModeRead);
  ReadMolecule(stream, *m);
  if (stream.error != 0) return nullptr;
  return m;
}

std::size_t StructureRecords::Bytes() const {
  // A map node holds its key, its value and three links and a colour beside them.
  constexpr std::size_t kNode = sizeof(std::size_t) + sizeof(Structure) + 4 * sizeof(void*);
  return records_.capacity() + ends_.capacity() * sizeof(std::size_t) +
         held_.size() * (kNode + sizeof(MOLECULE));
}
