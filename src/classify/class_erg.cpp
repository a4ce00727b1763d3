/*
 * Holds one classifier's answer and the orders in which lists of answers are sorted. Set asks the
 * classifier for its raw value, then for a signed precision, and splits the sign into the yes and
 * no flags; comparison and output work from the stored fields alone. Copying an invalid result
 * passes on nothing but its invalid state.
 */
#include "classify/class_erg.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <ostream>

#include "classify/classif.h"
#include "classify/sortavo_log.h"
#include "kernel/foundation/format_fraction.h"

ClassErg& ClassErg::operator=(const ClassErg& o) {
  if (&o == this) return *this;
  if (!o.valid) {
    valid = false;
    return *this;
  }
  valid = o.valid;
  yes = o.yes;
  no = o.no;
  name = o.name;
  text = o.text;
  value = o.value;
  precision = o.precision;
  type = o.type;
  return *this;
}

bool ClassErg::Set(Classif& c, float p) {
  if (!c.IsValid()) {
    valid = false;
    return false;
  }
  name = c.name;
  text = c.text;
  type = c.type;
  value = c.Value();
  // If Value has already invalidated the classifier, Precision returns 0 and leaves it invalid, so
  // the one check below covers both calls.
  const float r = c.Precision(p, value);
  if (!c.IsValid()) {
    valid = false;
    return false;
  }
  // The sign is the answer and the size its percentage: 95 becomes yes with 95, -92 becomes no
  // with 92, and 0 sets neither flag.
  if (r > 1) {
    yes = true;
    no = false;
    precision = r;
  } else if (r < -1) {
    yes = false;
    no = true;
    precision = -r;
  } else {
    yes = no = false;
    precision = std::fabs(r);
  }
  valid = true;
  return true;
}

bool ClassErg::Yes() const {
  if (!valid) {
    SORTAVO_ERROR("classifier result unknown");
    return false;
  }
  return yes;
}

bool ClassErg::No() const {
  if (!valid) {
    SORTAVO_ERROR("classifier result unknown");
    return false;
  }
  return no;
}

bool ClassErg::operator==(const ClassErg& o) const {
  return valid == o.valid && name == o.name && text == o.text && type == o.type && value == o.value &&
         precision == o.precision;
}

namespace {
// An invalid result lands in the last rank with the unanswered ones, and is logged on the way.
int Category(const ClassErg& r) { return r.Yes() ? 0 : r.No() ? 1 : 2; }

std::string Upper(const std::string& s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}
}  // namespace

bool ClassErg::ByName(const ClassErg& a, const ClassErg& b) { return a.name < b.name; }

bool ClassErg::ByAnswerThenText(const ClassErg& a, const ClassErg& b) {
  const int ca = Category(a), cb = Category(b);
  if (ca != cb) return ca < cb;
  const int t = Upper(a.text).compare(Upper(b.text));
  if (t != 0) return t < 0;
  return a.name < b.name;
}

bool ClassErg::ByAnswerThenPrecision(const ClassErg& a, const ClassErg& b) {
  const int ca = Category(a), cb = Category(b);
  if (ca != cb) return ca < cb;
  // The comparison must stay strict: equal precisions then count as equivalent, as a sort
  // requires.
  return a.precision > b.precision;
}

std::ostream& operator<<(std::ostream& out, const ClassErg& r) {
  if (!r.valid) {
    SORTAVO_ERROR("bad classifier-result");
    return out;
  }
  if (!r.yes && !r.no) return out;
  out.setf(std::ios::fixed, std::ios::floatfield);
  out << std::left << std::setw(12) << r.name << std::right;
  out << (r.yes ? " Y  " : "   N");
  // Capped at 99 and cut rather than rounded: 98.7 prints as 98, 100 as 99.
  const int prec = r.precision > 99 ? 99 : static_cast<int>(r.precision);
  out << std::setw(3) << prec << ' ';
  char buf[16];
  out << std::setw(11) << FormatFortranE(buf, r.value);
  out << (r.type == 1 ? " LDA " : r.type == 2 ? " RBF " : "     ");
  out << r.text << '\n';
  out.unsetf(std::ios::floatfield);
  out.precision(6);
  return out;
}
