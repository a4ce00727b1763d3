// A molecular formula over the atom table: one count per element of the table, with a cached nominal
// mass, an ion type and a rating. Ordered lists of candidates sort formulas by ascending rating.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class atomtab;

class EmpForm {
 public:
  static constexpr float kNoValue = 1e6f;
  enum IonType : unsigned char { kUnset = 0, kEEI = 1, kOEI = 2, kRAD = 3, kMOL = 4 };

  bool valid = true;
  std::vector<unsigned> counts;  // element i of the table at i - 1
  unsigned n = 0;
  atomtab* table = nullptr;
  float value = kNoValue;
  int mass = 0;  // cached nominal mass; 0 means "compute it first"
  unsigned char ionType = kUnset;

  EmpForm() = default;
  explicit EmpForm(atomtab& t);
  EmpForm(atomtab& t, int all);
  // Items of a symbol (up to 4 letters) and its count (up to 4 digits); a missing count adds 0 and a
  // symbol the table lacks is skipped. The mass is computed and the ion type set from parity.
  EmpForm(atomtab& t, const char* text);
  EmpForm(const EmpForm& other) = default;
  EmpForm& operator=(const EmpForm& other);

  bool IsValid() const { return valid; }

  // An element the table lacks is logged, clears `valid`, and yields a zeroed slot outside the formula,
  // so that a read sees 0 and a write changes no real count.
  unsigned& CountOf(std::string_view symbol);
  unsigned& CountAt(unsigned i);  // 1-based
  void SetAll(unsigned v);
  unsigned NumElements() const;
  unsigned NumAtoms() const;

  EmpForm& operator+=(const EmpForm& other);
  EmpForm& operator-=(const EmpForm& other);
  EmpForm& operator*=(unsigned k);
  EmpForm& MinWith(const EmpForm& other);

  bool operator==(const EmpForm& other) const;
  bool operator<(const EmpForm& other) const;
  bool operator<=(const EmpForm& other) const;
  bool LexLess(const EmpForm& other) const;
  bool LexGreater(const EmpForm& other) const;
  bool Contains(const EmpForm& other) const;
  bool ContainsProperly(const EmpForm& other) const;

  void CalcMass();
  double ExactMass() const;
  int DoubleDbe() const;
  bool DbeNonNeg();
  bool IsPossible();
  bool DbeInRange(unsigned lo, unsigned hi);
  // The sum-formula restrictions of the table when they are attached and switched on; otherwise true.
  bool TestRestrictions();

  // Symbol and count of every element present, in table order ("C6H6").
  std::string ToString() const;
  char* ToString(char* buffer) const;
  void Print(std::ostream& out) const;

  // How many elements the formula holds counts for (none without a table), and the count at slot i of
  // `counts`; a slot beyond the vector reads as 0.
  unsigned Elements() const;
  unsigned Count(unsigned i) const { return i < counts.size() ? counts[i] : 0; }

 private:
  void IonFromParity(int dbe2);
  unsigned sink_ = 0;
};

std::ostream& operator<<(std::ostream& out, const EmpForm& f);
