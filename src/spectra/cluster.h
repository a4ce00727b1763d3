// An intensity pattern over a run of consecutive nominal masses: the isotope pattern of an atom or a
// formula, or a peak group of a measured spectrum.
#pragma once

#include <cstdint>
#include <iosfwd>

class EmpForm;

class cluster {
 public:
  // Values of at most this magnitude are trimmed from both ends after scale, add_multiple and copy.
  static constexpr float kTrim = 0.0001f;

  unsigned first = 0;
  unsigned last = 0;  // 0 marks an empty cluster
  float* values = nullptr;  // value of mass m at m - first

  cluster() = default;
  // Range [first, last] with the values 0; storage only when last >= first and last != 0.
  cluster(unsigned first, unsigned last);
  // Copies last - first + 1 values, the value of mass `first` at values[0].
  cluster(unsigned first, unsigned last, const float* values);
  cluster(const cluster& other);
  // The isotope pattern of a formula, its largest value 1; empty for a formula without atoms.
  explicit cluster(const EmpForm& formula);
  // An exact copy (no trimming). Self-assignment changes nothing.
  cluster& operator=(const cluster& other);
  ~cluster();

  bool empty() const { return last == 0; }
  float value(unsigned m) const;
  // The lowest mass holding the largest positive value; 0 when empty or without a positive value.
  unsigned max_mass() const;
  float sqsum() const;
  float norm() const;

  void zero_at(unsigned m);
  void truncate(unsigned k);
  // Moves the range down by k masses (up for negative k); a move to or below mass 0 writes
  // "impossible\tshift" to the warning log and changes nothing. Returns the (new) last mass.
  unsigned shift(int k);
  // Drops leading and trailing values of magnitude <= x: 0 empty now, 1 unchanged, 2 shortened.
  int rectify(float x);
  void scale(float x);
  // this + x * other over the union of both ranges, then rectify(kTrim); returns its result.
  int add_multiple(const cluster& other, float x);
  // Convolution with other; no trimming. An empty operand gives an empty cluster.
  void mix(const cluster& other);
  // Takes over the other's range and values, then rectify(kTrim).
  void copy(const cluster& other);

 private:
  unsigned size() const { return empty() || last < first ? 0 : last - first + 1; }
  void clear();
  // Replaces the storage by n zeroed values; false (reported with `what`) when storage runs out.
  bool Allocate(unsigned n, const char* what);
};

// "[first,last] " then "m:value " per mass of a non-empty cluster, then a line feed.
std::ostream& operator<<(std::ostream& out, const cluster& c);
