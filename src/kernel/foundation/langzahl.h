// LANGZAHL: a non-negative integer of any length, held as decimal digits.
//
// The kernel needs it where counts outgrow the machine integers: the order of
// an automorphism group, the AUT_ORDER bounds of the generator input, and
// binomial coefficients. Multiplication is exact and division must be exact:
// a division that leaves a remainder is a broken invariant and stops the
// program.
//
// Representation: `digits` holds digit i (of 10^i) at index i, ab0 = 1 so the
// indices run 0..x1_dim; its x1_used is not a count but the index of the
// highest non-zero digit, -1 for the value 0. Every digit above x1_used is 0
// after every operation; the long division relies on it when it recomputes
// the top after a borrow. `scratch` is the work vector of the same dimension:
// products and quotients are built in it and copied back, so repeated
// arithmetic on one number reuses its memory and allocates only to grow.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "kernel/foundation/vek_1d.h"

class STRING_TG;

class LANGZAHL {
 public:
  VEK_1D<int32_t> digits;
  VEK_1D<int32_t> scratch;
  // Cleared by a failed allocation or a refused text; set again only by the
  // text parser. A number whose construction failed must only be destroyed.
  bool ok = true;

  LANGZAHL();
  LANGZAHL(const LANGZAHL& v);
  ~LANGZAHL() = default;  // scratch first, then digits

  // 0 for a <= 0.
  void operator=(int a);
  // Copies the value; ok is not copied. Assigning a number to itself is a no-op.
  void operator=(const LANGZAHL& v);
  // Decimal digits only: no sign, blank, leading zero, and not "0" itself (the
  // input file relies on that refusal). `ok` tells whether it was accepted; a
  // refused text leaves the value 0.
  void operator=(const STRING_TG& s);

  bool operator==(int a) const;  // a negative a equals only 0
  bool operator<(int a) const;   // false for a <= 0
  bool operator<(const LANGZAHL& v) const;
  bool operator>(const LANGZAHL& v) const;

  void operator*=(const LANGZAHL& v);
  void operator*=(int a);  // a <= 0 gives 0
  // Exact quotient; a remainder (or a zero divisor) is a fatal stop.
  void operator/=(const LANGZAHL& v);
  void operator/=(int a);

  // The value becomes C(n, k): note the argument order (k first).
  void Binomial(int k, int n);

  // The value as an int; beyond INT_MAX it clears ok and answers INT_MAX.
  int ToInt();

  // Index of the highest non-zero digit, -1 for the value 0.
  int TopIndex() const { return digits.x1_used; }
  // Digit of 10^i (checked: 0 <= i <= dimension).
  int Digit(int i) const { return digits("langzahl", 72, i); }

 private:
  // Number of decimal digits of a, minus 1; -1 for a <= 0.
  static int DigitIndex(int a);

  // Grows both vectors to at least dim; false (ok cleared) on failure.
  bool Reserve(int dim, int line_digits, int line_scratch);
  // Digits above x1_used become 0.
  void ZeroAboveTop();
  // Lowers x1_used from `from` past zero digits.
  void SetTopFrom(int from, int line);
  // digits takes the value built in scratch.
  void TakeScratch();

  // this >= v * 10^k
  bool GeqShifted(const LANGZAHL& v, int k) const;
  // this -= v * 10^k; only called when GeqShifted holds.
  void SubShifted(const LANGZAHL& v, int k);
  // this -= d * 10^p for a single digit value d.
  void SubDigit(int d, int p);
};

// The decimal text and a line end; a failing stream is a fatal stop.
std::ostream& operator<<(std::ostream& out, const LANGZAHL& L);
