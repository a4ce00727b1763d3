// Fuzzy truth values of the GC/MS alkane interpretation and the vector of its twelve answers.
#pragma once

#include <array>
#include <iosfwd>

// A truth value that always lies within [0, 1].
class Fuzzy {
 public:
  Fuzzy() = default;

  // 0 below 0 or for a value that is not a number, 1 above 1, else x.
  void Set(float x) { value_ = Clamp(x); }
  // Stores x as it is (for values the caller knows to be in range).
  void SetRaw(float x) { value_ = x; }
  float Get() const { return value_; }
  operator float() const { return value_; }

  // Computed in extended precision, stored as a float and clamped.
  Fuzzy& operator+=(const Fuzzy& other);
  Fuzzy& operator-=(const Fuzzy& other);
  Fuzzy& operator*=(float x);
  Fuzzy& operator=(const Fuzzy& other);
  Fuzzy(const Fuzzy& other) : value_(Clamp(other.value_)) {}

  static float Clamp(long double x);

 private:
  float value_ = 0.0f;
};

// " ", the value in the stream's current floating format, " ".
std::ostream& operator<<(std::ostream& out, const Fuzzy& f);

// Entry 0: unbranched alkane chain; 1: branched chain; 2..11: a methyl branch at chain position i.
class result {
 public:
  static constexpr int kEntries = 12;

  result() = default;

  float Get(int i) const { return InRange(i) ? entries_[static_cast<size_t>(i)].Get() : 0.0f; }
  // Both change nothing and give false for an index outside 0..11.
  bool Set(const Fuzzy& f, int i);
  bool Add(const Fuzzy& f, int i);

  static bool InRange(int i) { return i >= 0 && i < kEntries; }

 private:
  std::array<Fuzzy, kEntries> entries_{};
};

// Per entry a blank, a blank in a field of width 2 and the value with one decimal and a blank; then a line
// end.
std::ostream& operator<<(std::ostream& out, const result& r);
