// The parts of an atom label and of a molecular formula: element names with their counts, in a growable
// array that keeps them sorted on request.
#pragma once

#include <cstdint>

// One element of a label or a formula: name (15 characters and the terminator), count and valence.
struct ElementEntry {
  char name[16] = {};
  int16_t count = 0;
  int16_t valence = 0;
};
static_assert(sizeof(ElementEntry) == 20, "an element entry is 20 bytes");

// Byte order of the names; equal names by valence, then by count.
bool ElementLess(const ElementEntry& a, const ElementEntry& b);

// A growable array of separately held entries. While `sorted` is set (the default), insertion keeps the
// order of ElementLess and puts a new entry before equal ones; otherwise entries are appended. One free slot
// always exists: the capacity grows by 10 when the count reaches it.
class s_array {
 public:
  static constexpr int kStep = 10;

  s_array();
  ~s_array();
  s_array(const s_array&) = delete;
  s_array& operator=(const s_array&) = delete;

  void insert(const ElementEntry& entry);
  // Copies the name (cut to 15 characters) into a new entry and inserts it.
  void add(const char* name, int count, int valence);
  // Bound-checked: an index outside 0 .. count-1 writes an error to the standard output and yields null.
  const ElementEntry* get(int index) const;
  // The entry, or null when the index is not below the count.
  const ElementEntry* at(int index) const;
  int count() const { return count_; }
  int capacity() const { return capacity_; }
  bool sorted() const { return sorted_; }
  void setSorted(bool sorted) { sorted_ = sorted; }
  // Frees every entry: count 0, capacity 10, sorted.
  void clear();

 private:
  void reset();

  ElementEntry** elements_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
  bool sorted_ = true;
};
