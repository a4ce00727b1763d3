/*
 * Holds element entries through an array of pointers, so that sorting and growing move pointers
 * while the entries stay where they are. An insertion places its entry first and grows the array
 * afterwards, which leaves a slot ready for the next call. The array owns the entries: pointers
 * handed out by get and at end with clear or the destructor.
 */
#include "gui/element_array.h"

#include <cstring>
#include <iostream>
#include <new>

bool ElementLess(const ElementEntry& a, const ElementEntry& b) {
  const int c = std::strncmp(a.name, b.name, sizeof a.name);
  if (c != 0) return c < 0;
  if (a.valence != b.valence) return a.valence < b.valence;
  return a.count < b.count;
}

s_array::s_array() { reset(); }

s_array::~s_array() {
  for (int i = 0; i < count_; ++i) delete elements_[i];
  delete[] elements_;
}

// Allocates without freeing, so clear must release the old array first.
void s_array::reset() {
  elements_ = new (std::nothrow) ElementEntry*[kStep]();
  capacity_ = elements_ != nullptr ? kStep : 0;
  if (elements_ == nullptr) std::cout << "ERROR: \nCLASS s_array --- Initialization memory low" << std::endl;
  count_ = 0;
  sorted_ = true;
}

void s_array::clear() {
  for (int i = 0; i < count_; ++i) delete elements_[i];
  delete[] elements_;
  elements_ = nullptr;
  reset();
}

void s_array::insert(const ElementEntry& entry) {
  // Without a free slot (a failed growth) the entry is not added.
  if (count_ >= capacity_) return;
  auto* element = new (std::nothrow) ElementEntry(entry);
  if (element == nullptr) {
    std::cout << "ERROR: \nCLASS s_array::insert --- memory low" << std::endl;
    return;
  }
  element->name[sizeof element->name - 1] = '\0';
  elements_[count_] = element;
  if (sorted_) {
    // With C and O stored, H stops at p = 1, O moves to slot 2 and H takes slot 1. This relies on
    // the entries already being in order; setSorted does not sort them.
    int p = 0;
    while (p < count_ && ElementLess(*elements_[p], *element)) ++p;
    for (int i = count_; i > p; --i) elements_[i] = elements_[i - 1];
    elements_[p] = element;
  }
  ++count_;
  // If growth fails, the new entry is kept, but the array stays full and later insertions are
  // refused.
  if (count_ == capacity_) {
    auto** grown = new (std::nothrow) ElementEntry*[capacity_ + kStep]();
    if (grown == nullptr) {
      std::cout << "ERROR: \nCLASS s_array --- Initialization memory low" << std::endl;
      return;
    }
    for (int i = 0; i < count_; ++i) grown[i] = elements_[i];
    delete[] elements_;
    elements_ = grown;
    capacity_ += kStep;
  }
}

void s_array::add(const char* name, int count, int valence) {
  ElementEntry entry;
  // At most 15 characters are copied into a zeroed name, so the terminator remains; a null name
  // gives an empty one.
  if (name != nullptr) std::strncpy(entry.name, name, sizeof entry.name - 1);
  entry.count = static_cast<int16_t>(count);
  entry.valence = static_cast<int16_t>(valence);
  insert(entry);
}

const ElementEntry* s_array::get(int index) const {
  if (index < 0 || index >= count_) {
    std::cout << "ERROR: \nCLASS s_array::get --- access violation \ndemanding Nr:" << index << " of " << count_
              << std::endl;
    return nullptr;
  }
  return elements_[index];
}

const ElementEntry* s_array::at(int index) const {
  if (index < 0 || index >= count_) return nullptr;
  return elements_[index];
}
