/*
 * Holds elements and their counts in two parallel vectors, where index i names the same pair in
 * both. Neither SetCount nor Append looks for an equal element, so keeping the elements distinct
 * rests on the caller, who can ask IndexOf first.
 */
#pragma once

#include <vector>

namespace karven4 {

// Elements with a count each; no element occurs twice.
template <class T, class C = int>
class MultiplicityVector {
 public:
  virtual ~MultiplicityVector() = default;

  // Overwrites an existing pair; index must lie below Size().
  virtual void SetCount(int index, const T& element, const C& count) {
    elements_[static_cast<size_t>(index)] = element;
    counts_[static_cast<size_t>(index)] = count;
  }
  virtual void Append(const T& element, const C& count) {
    elements_.push_back(element);
    counts_.push_back(count);
  }

  int Size() const { return static_cast<int>(elements_.size()); }
  const T& Element(int i) const { return elements_[static_cast<size_t>(i)]; }
  const C& Count(int i) const { return counts_[static_cast<size_t>(i)]; }
  // -1 when absent.
  int IndexOf(const T& element) const {
    for (size_t i = 0; i < elements_.size(); ++i) {
      if (elements_[i] == element) return static_cast<int>(i);
    }
    return -1;
  }

 protected:
  std::vector<T> elements_;
  std::vector<C> counts_;
};

}  // namespace karven4
