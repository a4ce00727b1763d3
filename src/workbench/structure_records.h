// A list of structures kept as their compact byte records: a few dozen bytes a structure instead of a
// whole molecule, so that a result list of a million structures fits in a few hundred megabytes. The
// few structures the record cannot carry are kept as they are. Not locked: its owner locks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class BSTbase;
class MOLECULE;

class StructureRecords {
 public:
  using Structure = std::shared_ptr<const MOLECULE>;

  // One structure made ready to be added, by the adding thread outside its owner's lock.
  struct Entry {
    std::vector<uint8_t> record;  // empty when `held` is set
    Structure held;
  };
  // `stream` is the adding thread's own.
  static void Encode(const MOLECULE& structure, BSTbase& stream, Entry& entry);

  // The structures of a list given newest first, as records oldest first; a null entry reads as null.
  static StructureRecords FromNewestFirst(const std::vector<const MOLECULE*>& structures);

  // Appends the structure (Encode, then Append).
  void Add(const MOLECULE& structure);
  void Append(const Entry& entry);
  void Clear();

  std::size_t Size() const { return ends_.size(); }
  bool Empty() const { return ends_.empty(); }
  // Structure `i` (0 the oldest) read back; null only for a record that does not read, which the
  // writer never makes.
  Structure At(std::size_t i) const;
  // What the list holds in memory, in bytes: its records, their ends and the structures kept whole.
  std::size_t Bytes() const;

 private:
  std::vector<uint8_t> records_;            // the records, oldest first
  std::vector<std::size_t> ends_;           // where record i ends in records_
  std::map<std::size_t, Structure> held_;   // structures without a record, by their index
};
