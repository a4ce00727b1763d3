// The atom-type list of one block of a KBF file, as held in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class AtomType;
class Molecule;

struct KbfTypeEntry {
  // In memory the name carries its parentheses when the bracket flag is set.
  char name[16] = {};
  int32_t count = 0;
  uint8_t valence = 0;
  // The number by which the records of the block refer to this entry.
  uint8_t index = 0;
  uint8_t bracket = 0;
};

class KbfTypeList {
 public:
  // A stored name has at most 15 characters, 13 when it is shown in
  // parentheses, so that the name with them fits a type name.
  static constexpr int kMaxStoredName = 15;
  static constexpr int kMaxStoredBracketName = 13;
  // Records refer to an entry by one byte.
  static constexpr int kMaxEntries = 256;

  KbfTypeList() = default;
  KbfTypeList(const KbfTypeList&) = delete;
  KbfTypeList& operator=(const KbfTypeList&) = delete;

  // 0 for n <= 0 and when memory is short (the entries are then gone); 1 when
  // the capacity already holds n; otherwise room for n new entries, used 0.
  int reserve(int n);
  void release();
  int setCount(int n);
  int count() const { return used_; }
  int capacity() const { return capacity_; }
  KbfTypeEntry& operator[](int i) { return entries_[i]; }
  const KbfTypeEntry& operator[](int i) const { return entries_[i]; }

  // Sum of the counts of the entries other than "H" and "FV", and the
  // positions of those two (-1 when absent).
  int64_t heavyCount() const { return heavy_; }
  int posH() const { return pos_h_; }
  int posFV() const { return pos_fv_; }
  int64_t countH() const { return pos_h_ < 0 ? 0 : entries_[pos_h_].count; }
  int64_t countFV() const { return pos_fv_ < 0 ? 0 : entries_[pos_fv_].count; }
  // Recomputes the three values above from the entries in use.
  void locateSpecial();

  // Position of the first entry whose index byte is v; -1 when none.
  int findIndex(int v) const;
  // Copies entry i into t; 0 when i is not below the used count.
  int getType(int i, AtomType& t) const;
  // Builds the list from the record's types, entries numbered by position.
  // 0 when there are no types, when the format cannot hold one of them (name
  // beyond its limit, valence beyond a byte, more than 256 types) or when
  // memory is short.
  int setFrom(const Molecule& m);
  // Bytes of the entries as the block header counts them; 0 when empty.
  int64_t fileSize(int32_t check) const;
  // Record size R of the block for the store's open mode.
  int64_t recordSize(int mode, int32_t check) const;
  // 1 when each of the record's types is exactly one entry (count, valence,
  // bracket flag and name alike) and no two types share an entry; map[t] is
  // then the entry of type t. map holds at least the record's type count.
  int matches(const Molecule& m, int* map);

  // The stored form of a type name: without its parentheses when the bracket
  // flag is set and the name begins with "(". Returns its length, -1 when it
  // exceeds the format's limit (out then holds nothing useful).
  static int StoredName(const char* name, bool bracket, char* out /* 16 bytes */);
  // The in-memory form of a stored name: in parentheses when bracketed.
  static void MemoryName(const char* stored, bool bracket, char* out /* 16 bytes */);
  // "H" or "FV", with or without parentheses.
  static bool IsNamed(const char* name, const char* what);

 private:
  std::unique_ptr<KbfTypeEntry[]> entries_;
  int capacity_ = 0;
  int used_ = 0;
  int64_t heavy_ = 0;
  int pos_h_ = -1;
  int pos_fv_ = -1;
  std::vector<uint8_t> taken_;
};
