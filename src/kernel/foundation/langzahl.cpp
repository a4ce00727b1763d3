#include "kernel/foundation/langzahl.h"

#include <climits>
#include <cstring>
#include <ostream>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/string_tg.h"

namespace {

constexpr const char* kSrc = "langzahl";

[[noreturn, gnu::cold, gnu::noinline]] void DivisionStop() {
  FatalStop("Division\tgeht nicht auf bei LANGZAHL\n");
}

[[noreturn, gnu::cold, gnu::noinline]] void WriteStop() {
  FatalStop("Schreibfehler bei operator<<(ostream& out,LANGZAHL &L)\n");
}

int PowerOfTen(int i) {
  int p = 1;
  for (int j = 0; j < i; ++j) p *= 10;
  return p;
}

}  // namespace

LANGZAHL::LANGZAHL() {
  digits.ReAlloc(kSrc, 100, 1);
  if (!digits.ok) {
    ok = false;
    return;
  }
  scratch.ReAlloc(kSrc, 102, 1);
  if (!scratch.ok) {
    ok = false;
    return;
  }
  digits.ab0 = 1;
  scratch.ab0 = 1;
  digits.x1_used = -1;
  scratch.x1_used = -1;
}

LANGZAHL::LANGZAHL(const LANGZAHL& v) : LANGZAHL() {
  if (ok) *this = v;
}

int LANGZAHL::DigitIndex(int a) {
  // In double precision so that the power may pass INT_MAX without overflow.
  double power = 1.0;
  int count = 0;
  while (power <= a) {
    power *= 10.0;
    ++count;
    if (power > 4294967295.0) break;
  }
  return count - 1;
}

bool LANGZAHL::Reserve(int dim, int line_digits, int line_scratch) {
  if (digits.x1_dim >= dim && scratch.x1_dim >= dim) return true;
  digits.ReAlloc(kSrc, line_digits, dim);
  if (!digits.ok) {
    ok = false;
    return false;
  }
  scratch.ReAlloc(kSrc, line_scratch, dim);
  if (!scratch.ok) {
    ok = false;
    return false;
  }
  return true;
}

void LANGZAHL::ZeroAboveTop() {
  for (int j = digits.x1_used + 1; j <= digits.x1_dim; ++j) digits(kSrc, 460, j) = 0;
}

void LANGZAHL::SetTopFrom(int from, int line) {
  int top = from;
  while (top >= 0 && digits(kSrc, line, top) == 0) --top;
  digits.x1_used = top;
}

void LANGZAHL::TakeScratch() {
  // A linear copy after the quadratic work that filled scratch; both vectors
  // have the same dimension, so every slot (the zeros above the top included)
  // comes over.
  const int dim = digits.x1_dim;
  for (int i = 0; i <= dim; ++i) digits(kSrc, 395, i) = scratch(kSrc, 395, i);
}

void LANGZAHL::operator=(int a) {
  if (a <= 0) {
    digits.x1_used = -1;
    ZeroAboveTop();
    return;
  }
  const int i = DigitIndex(a);
  // x1_used is raised only once the storage is there, so a failed growth
  // leaves a consistent (if stale) number behind.
  if (!Reserve(i, 160, 162)) return;
  digits.x1_used = i;
  int p = PowerOfTen(i);
  for (int j = i; j >= 0; --j) {
    int& d = digits(kSrc, 169, j);
    d = a / p;
    a -= p * d;  // line 170
    p /= 10;
  }
  ZeroAboveTop();
}

void LANGZAHL::operator=(const LANGZAHL& v) {
  if (this == &v) return;
  const int top = v.digits.x1_used;
  if (!Reserve(top, 452, 454)) return;
  digits.x1_used = top;
  for (int j = 0; j <= top; ++j) digits(kSrc, 460, j) = v.digits(kSrc, 460, j);
  ZeroAboveTop();
}

void LANGZAHL::operator=(const STRING_TG& s) {
  // The text's own length: reading up to the capacity would refuse every text
  // that once held a longer one.
  const int n = s.Length();
  if (n > 0 && !Reserve(n - 1, 551, 552)) {
    // Storage failure: refuse the text instead of reading on into missing digits.
    ok = false;
    return;
  }
  ok = true;
  bool accepted = n > 0 && s(kSrc, 555, 0) != '0';
  for (int i = 0; accepted && i < n; ++i) {
    const char c = s(kSrc, 558, i);
    if (c < '0' || c > '9') {
      accepted = false;
      break;
    }
    digits(kSrc, 559, n - 1 - i) = c - '0';
  }
  if (!accepted) {
    ok = false;
    digits.x1_used = -1;
  } else {
    digits.x1_used = n - 1;
  }
  ZeroAboveTop();
}

bool LANGZAHL::operator==(int a) const {
  if (a <= 0) return digits.x1_used == -1;  // a negative a, too, matches only 0
  const int i = DigitIndex(a);
  if (i != digits.x1_used) return false;
  int p = PowerOfTen(i);
  for (int j = i; j >= 0; --j) {
    const int d = digits(kSrc, 197, j);
    if (a / p != d) return false;
    a -= p * d;  // line 199
    p /= 10;
  }
  return true;
}

bool LANGZAHL::operator<(int a) const {
  if (a <= 0) return false;
  const int i = DigitIndex(a);
  if (i > digits.x1_used) return true;
  if (i < digits.x1_used) return false;
  int p = PowerOfTen(i);
  for (int j = i; j >= 0; --j) {
    const int d = digits(kSrc, 286, j);
    const int c = a / p;
    if (d < c) return true;
    if (d > c) return false;
    a -= p * d;  // line 290
    p /= 10;
  }
  return false;
}

bool LANGZAHL::operator>(const LANGZAHL& v) const {
  if (digits.x1_used != v.digits.x1_used) return digits.x1_used > v.digits.x1_used;
  for (int j = digits.x1_used; j >= 0; --j) {
    const int own = digits(kSrc, 484, j);
    const int other = v.digits(kSrc, 486, j);
    if (own != other) return own > other;
  }
  return false;
}

bool LANGZAHL::operator<(const LANGZAHL& v) const {
  if (digits.x1_used != v.digits.x1_used) return digits.x1_used < v.digits.x1_used;
  for (int j = digits.x1_used; j >= 0; --j) {
    const int own = digits(kSrc, 519, j);
    const int other = v.digits(kSrc, 521, j);
    if (own != other) return own < other;
  }
  return false;
}

void LANGZAHL::operator*=(const LANGZAHL& v) {
  const int top = digits.x1_used;
  const int vtop = v.digits.x1_used;
  if (top < 0 || vtop < 0) {  // a factor 0
    digits.x1_used = -1;
    ZeroAboveTop();
    return;
  }
  if (!Reserve(top + vtop, 384, 386)) return;
  scratch.Clear();
  for (int i = 0; i <= top; ++i) {
    const int di = digits(kSrc, 392, i);
    if (di == 0) continue;
    for (int j = 0; j <= vtop; ++j) scratch(kSrc, 392, i + j) += di * v.digits(kSrc, 392, j);
  }
  TakeScratch();
  const int dim = digits.x1_dim;
  for (int i = 0; i < dim; ++i) {
    int& d = digits(kSrc, 397, i);
    digits(kSrc, 397, i + 1) += d / 10;
    d %= 10;  // line 398
  }
  while (digits(kSrc, 400, digits.x1_dim) > 9) {
    const int old_top = digits.x1_dim;
    if (!Reserve(old_top + 1, 403, 405)) return;
    digits(kSrc, 407, old_top + 1) = digits(kSrc, 407, old_top) / 10;
    digits(kSrc, 408, old_top) %= 10;
  }
  SetTopFrom(digits.x1_dim, 412);
}

void LANGZAHL::operator*=(int a) {
  // Short multiplication in place: the same value as multiplying by a number
  // set to a, without building one.
  if (a <= 0 || digits.x1_used < 0) {
    digits.x1_used = -1;
    ZeroAboveTop();
    return;
  }
  if (a == 1) return;
  // Room for the product as the long multiplication would make it: the sum of
  // the top indices, and one more digit only when the carry needs it.
  if (!Reserve(digits.x1_used + DigitIndex(a), 384, 386)) return;
  int64_t carry = 0;
  int i = 0;
  for (; i <= digits.x1_used; ++i) {
    int& d = digits(kSrc, 392, i);
    const int64_t t = static_cast<int64_t>(d) * a + carry;
    d = static_cast<int>(t % 10);
    carry = t / 10;
  }
  for (; carry > 0; ++i) {
    if (i > digits.x1_dim && !Reserve(i, 403, 405)) return;
    digits(kSrc, 407, i) = static_cast<int>(carry % 10);
    carry /= 10;
  }
  digits.x1_used = i - 1;
}

bool LANGZAHL::GeqShifted(const LANGZAHL& v, int k) const {
  const int t = digits.x1_used;
  const int u = v.digits.x1_used + k;
  if (t != u) return t > u;
  for (int i = t; i >= k; --i) {
    const int own = digits(kSrc, 35, i);
    const int other = v.digits(kSrc, 35, i - k);
    if (own != other) return own > other;  // lines 35, 37
  }
  return true;
}

void LANGZAHL::SubShifted(const LANGZAHL& v, int k) {
  const int vtop = v.digits.x1_used;
  for (int j = 0; j <= vtop; ++j) SubDigit(v.digits(kSrc, 78, j), k + j);
}

void LANGZAHL::SubDigit(int d, int p) {
  int& dp = digits(kSrc, 49, p);
  if (dp >= d) {
    dp -= d;  // line 51
    SetTopFrom(digits.x1_used, 52);
    return;
  }
  dp += 10 - d;  // lines 57, 58
  ++p;
  digits(kSrc, 59, p) -= 1;
  while (p <= digits.x1_used && digits(kSrc, 61, p) < 0) {
    digits(kSrc, 63, p) += 10;
    digits(kSrc, 64, p + 1) -= 1;
    ++p;
  }
  // Every digit above the top is 0, so the top can be found from the end.
  SetTopFrom(digits.x1_dim, 69);
}

void LANGZAHL::operator/=(const LANGZAHL& v) {
  if (v == 1) return;
  if (v.digits.x1_used < 0) DivisionStop();  // no quotient exists
  if (this == &v) {
    // The divisor would shrink with the dividend.
    const LANGZAHL copy(v);
    *this /= copy;
    return;
  }
  scratch.Clear();
  for (int k = digits.x1_used - v.digits.x1_used; k >= 0; --k) {
    while (GeqShifted(v, k)) {
      SubShifted(v, k);
      scratch(kSrc, 430, k) += 1;
    }
  }
  if (digits.x1_used != -1) DivisionStop();
  TakeScratch();
  SetTopFrom(digits.x1_dim, 443);
}

void LANGZAHL::operator/=(int a) {
  // Short division from the top, in place: each digit is read once before it
  // is overwritten by the quotient digit.
  if (a == 1) return;
  if (a <= 0) DivisionStop();
  int64_t rest = 0;
  for (int i = digits.x1_used; i >= 0; --i) {
    int& d = digits(kSrc, 430, i);
    const int64_t t = rest * 10 + d;
    d = static_cast<int>(t / a);
    rest = t % a;
  }
  if (rest != 0) DivisionStop();
  SetTopFrom(digits.x1_used, 443);
}

void LANGZAHL::Binomial(int k, int n) {
  if (k < 0 || k > n) {
    *this = 0;
    return;
  }
  if (k == n || k == 0) {
    *this = 1;
    return;
  }
  // C(n, k) = C(n, n - k): the shorter product, the same value.
  if (n - k < k) k = n - k;
  *this = n;
  for (int f = n - 1; f >= n - k + 1; --f) *this *= f;
  // After dividing by 2..j the value is n(n-1)...(n-k+1) / j!, an integer.
  for (int f = 2; f <= k; ++f) *this /= f;
}

int LANGZAHL::ToInt() {
  const int top = digits.x1_used;
  if (top > 9) {  // at least 10^10, far beyond INT_MAX
    ok = false;
    return INT_MAX;
  }
  int64_t sum = 0;
  int64_t p = 1;
  for (int i = 0; i <= top; ++i) {
    sum += p * digits(kSrc, 595, i);
    p *= 10;
  }
  if (sum > INT_MAX) {
    ok = false;
    return INT_MAX;
  }
  return static_cast<int>(sum);
}

std::ostream& operator<<(std::ostream& out, const LANGZAHL& L) {
  if (L.TopIndex() < 0) {
    out << 0;
  } else {
    if (!out) WriteStop();
    for (int i = L.TopIndex(); i >= 0; --i) {
      out << L.Digit(i);
      if (!out) WriteStop();
    }
  }
  out << '\n';
  out.flush();
  return out;
}
