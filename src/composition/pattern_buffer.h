// An isotope pattern or peak group held in storage that is reused from one formula to the next. Every
// operation does the same single-precision arithmetic, in the same order, as the `cluster` operation of
// the same name, so a pattern built or a group rated here carries bit for bit the values the `cluster`
// path gives; only the allocations are gone.
#pragma once

#include <vector>

class cluster;

class PatternBuffer {
 public:
  unsigned first = 0;
  unsigned last = 0;  // 0 marks an empty pattern, as for `cluster`

  bool empty() const { return last == 0; }
  float value(unsigned m) const { return empty() || m < first || m > last ? 0.0f : values_[m - first]; }
  unsigned max_mass() const;
  float norm() const;

  void clear() { first = last = 0; }
  // An exact copy (no trimming), as the copy constructor of `cluster`.
  void assign(const cluster& c);
  void assign(const PatternBuffer& other);
  // Takes over the other's range and values, then trims, as `cluster::copy`.
  void copy(const cluster& c);
  int rectify(float x);
  void scale(float x);
  // Convolution with c; no trimming.
  void mix(const cluster& c);
  // One more atom of pattern c: `cluster::copy` for the first atom, else `cluster::mix`; then, when the
  // largest value v is not 0, `cluster::scale` by 1 / v. What the pattern of a formula does per atom.
  void add_atom(const cluster& c, bool first_atom);
  // this + x * (other moved down by `down` masses) over the union of both ranges, then trimmed: what
  // `cluster::add_multiple` gives after `cluster::shift(down)` of the other. `down` must be below
  // other.first.
  int add_multiple_shifted(const PatternBuffer& other, unsigned down, float x);

 private:
  unsigned size() const { return empty() ? 0 : last - first + 1; }
  std::vector<float> values_;
  std::vector<float> scratch_;
};
