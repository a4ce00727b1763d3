/*
 * Parses class-information records from tagged text and tells whether a molecular formula fits the
 * ranges they hold. The stream operator resets a record, then reads tags up to /C_END and hands
 * each body to the matching c_ reader. ReadClassInfoStream repeats this with one scratch record
 * and inserts copies of the valid ones in order of their first name. The Fits functions compare
 * the stored ranges with the formula's atom counts and its doubled double-bond value.
 */
#include "classify/class_info.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <ostream>

#include "classify/class_erg.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/regular_file.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"

namespace {

// Format messages of a class-information file go to the error log; a damaged file never stops the
// program, its record is dropped instead.
void LogFormat(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  AppendToLog(ms_paths.error_log, line);
}

// Stops at 1000 characters, so a longer word is split and its rest becomes the next token. Finding
// nothing sets failbit, so the stream reports the failure as well as the return value.
bool ReadToken(std::istream& in, std::string& tok) {
  tok.clear();
  in >> std::ws;
  while (true) {
    const int c = in.peek();
    if (c == std::char_traits<char>::eof() || std::isspace(static_cast<unsigned char>(c))) break;
    if (tok.size() == 1000) break;
    tok.push_back(static_cast<char>(in.get()));
  }
  if (tok.empty()) in.setstate(std::ios::failbit);
  return !tok.empty();
}

bool ReadHeader(std::istream& in, uint32_t& l, uint32_t& g) { return static_cast<bool>(in >> l >> g); }

// A substructure name becomes "<name>.sub" in the substructure folder: it must stay inside it.
bool SafeFileName(const std::string& s) {
  return s.find('/') == std::string::npos && s.find('\\') == std::string::npos && s.find("..") == std::string::npos;
}

bool InRange(unsigned count, uint32_t lo, uint32_t hi) { return lo <= count && count <= hi; }

bool FitsSum(const EmpForm& f, const std::vector<std::string>& elem, const std::vector<uint32_t>& lo,
             const std::vector<uint32_t>& hi) {
  const atomtab* t = f.table;
  if (elem.empty()) return true;
  // Element numbers start at 1 but counts at index 0. An element past the end of counts has 0
  // atoms; number 0 wraps to a huge index and also gives 0.
  auto countOf = [&f](unsigned j) { return j - 1 < f.counts.size() ? f.counts[j - 1] : 0u; };
  for (std::size_t i = 0; i < elem.size(); ++i) {
    if (t != nullptr && t->has_sym(elem[i])) {
      if (!InRange(countOf(t->get_nu_by_sym(elem[i])), lo[i], hi[i])) return false;
    } else if (elem[i] == "E") {
      if (t == nullptr) continue;
      // "E" stands for every element the record does not list itself, and each is checked on its
      // own, not their total. With C 1..10, H 0..inf and E 0..0, a formula containing any oxygen
      // is refused.
      for (unsigned j = 1; j <= t->count; ++j) {
        if (std::find(elem.begin(), elem.end(), t->symbol[j]) != elem.end()) continue;
        if (!InRange(countOf(j), lo[i], hi[i])) return false;
      }
    } else {
      WriteWarning(elem[i] + ": unknown element used");
      return false;
    }
  }
  return true;
}

bool FitsDbe(const EmpForm& f, uint32_t lo, uint32_t hi) {
  // An unlimited range fits even a formula without an element table; a narrower one cannot be
  // checked without it and counts as not fitting.
  if (lo == 0 && hi >= ClassInfo::kInf) return true;
  if (f.table == nullptr) return false;
  const int64_t d = f.DoubleDbe();
  // Both bounds are doubled to match d, which keeps half values whole: 1..4 accepts d from 2 to 8,
  // while 9, meaning 4.5, is refused. The 64-bit product cannot overflow for any 32-bit bound.
  return 2 * static_cast<int64_t>(lo) <= d && d <= 2 * static_cast<int64_t>(hi);
}

}  // namespace

uint32_t TokenToCount(std::string_view token) {
  if (token == "inf") return ClassInfo::kInf;
  // atoi's reading: leading blanks, a sign, digits; a value beyond int's range is clamped rather than
  // left undefined.
  std::string s(token);
  errno = 0;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<uint32_t>(static_cast<int32_t>(v));
}

ClassInfo& ClassInfo::operator=(const ClassInfo& o) {
  if (&o == this) return *this;
  // The copy constructor comes through here too, so a copy made from an invalid record is empty as
  // well as invalid.
  if (!o.valid) {
    valid = false;
    return *this;
  }
  valid = o.valid;
  names = o.names;
  sum1_elem = o.sum1_elem;
  sum1_min = o.sum1_min;
  sum1_max = o.sum1_max;
  sum2_elem = o.sum2_elem;
  sum2_min = o.sum2_min;
  sum2_max = o.sum2_max;
  dbe1_min = o.dbe1_min;
  dbe1_max = o.dbe1_max;
  dbe2_min = o.dbe2_min;
  dbe2_max = o.dbe2_max;
  sub1 = o.sub1;
  sub2 = o.sub2;
  use_sum1 = o.use_sum1;
  use_sum2 = o.use_sum2;
  use_sub1 = o.use_sub1;
  use_sub2 = o.use_sub2;
  return *this;
}

bool ClassInfo::HasName(const ClassErg& r) const {
  return std::find(names.begin(), names.end(), r.name) != names.end();
}

bool ClassInfo::NotAfter(const ClassErg& r) const { return FirstName() < r.name || HasName(r); }

bool ClassInfo::HasRequiredSubstructure() const {
  // Only the first member of each group is looked at: a minimum above 0 there makes the group a
  // requirement. c_sub stores one pair of bounds per name, so a group with names has a min[g][0].
  for (std::size_t g = 0; g < sub1.names.size(); ++g)
    if (!sub1.names[g].empty() && sub1.min[g][0] > 0) return true;
  return false;
}

bool ClassInfo::FitsSum1(const EmpForm& f) const { return FitsSum(f, sum1_elem, sum1_min, sum1_max); }
bool ClassInfo::FitsSum2(const EmpForm& f) const { return FitsSum(f, sum2_elem, sum2_min, sum2_max); }
bool ClassInfo::FitsDbe1(const EmpForm& f) const { return FitsDbe(f, dbe1_min, dbe1_max); }
bool ClassInfo::FitsDbe2(const EmpForm& f) const { return FitsDbe(f, dbe2_min, dbe2_max); }

bool ClassInfo::c_name(std::istream& in) {
  uint32_t l, g;
  const bool header = ReadHeader(in, l, g);
  // An unexpected l or g is only logged; the record is given up just when the two numbers cannot
  // be read. The other readers treat their headers the same way.
  if (!header || l < 1 || g != 0) LogFormat("Formatfehlerfehler in c_name");
  if (!header) return false;
  names.clear();
  for (uint32_t i = 0; i < l; ++i) {
    // Drops everything up to the first space, including the line break left by the header, and
    // keeps the rest of the line with its inner blanks: "1 ABC D" gives "ABC D".
    for (int c = in.get(); c != ' '; c = in.get())
      if (c == std::char_traits<char>::eof()) break;
    std::string line;
    if (!std::getline(in, line)) {
      LogFormat("Lesefehler in c_name");
      // Nothing more can come from a stream at its end; the record is incomplete.
      return false;
    }
    // HasName compares whole strings, so a carriage return left at the end would keep the name
    // from matching its classifier.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An overlong name is left out while the others still count; if none remains, /C_END rejects
    // the record.
    if (line.size() > 1000) {
      LogFormat("Lesefehler in c_name");
      continue;
    }
    names.push_back(line);
  }
  return !in.fail();
}

bool ClassInfo::c_sum(std::istream& in, int which) {
  uint32_t l, g;
  const bool header = ReadHeader(in, l, g);
  if (!header || l < 1 || g != 0) LogFormat(which == 1 ? "Formatfehler in c_sum1" : "Formatfehler in c_sum2");
  if (!header) return false;
  auto& elem = which == 1 ? sum1_elem : sum2_elem;
  auto& lo = which == 1 ? sum1_min : sum2_min;
  auto& hi = which == 1 ? sum1_max : sum2_max;
  elem.clear();
  lo.clear();
  hi.clear();
  std::string sym, a, b;
  for (uint32_t i = 0; i < l; ++i) {
    if (!ReadToken(in, sym) || !ReadToken(in, a) || !ReadToken(in, b)) return false;
    // The three lists grow together, since FitsSum uses one index for all of them. "C 6 inf"
    // stores C with 6 and kInf.
    elem.push_back(sym);
    lo.push_back(TokenToCount(a));
    hi.push_back(TokenToCount(b));
  }
  return true;
}

bool ClassInfo::c_dbe(std::istream& in, int which) {
  uint32_t l, g;
  const bool header = ReadHeader(in, l, g);
  // An unreadable /C_DBE2 header drops the record without a log line, unlike /C_DBE1.
  if (which == 2 && !header) return false;
  if (!header || l < 1 || g != 0) LogFormat(which == 1 ? "Formatfehler in c_dbe1" : "Formatfehler in c_dbe2");
  if (!header) return false;
  std::string a, b;
  if (!ReadToken(in, a) || !ReadToken(in, b)) return false;
  (which == 1 ? dbe1_min : dbe2_min) = TokenToCount(a);
  (which == 1 ? dbe1_max : dbe2_max) = TokenToCount(b);
  return true;
}

bool ClassInfo::c_sub(std::istream& in, int which) {
  uint32_t l, g;
  const bool header = ReadHeader(in, l, g);
  // l must be twice g, so 3 groups need l = 6; the 64-bit product cannot wrap for a large g. A
  // mismatch is only logged, because g alone drives the loop.
  if (!header || static_cast<uint64_t>(l) != 2ull * g)
    LogFormat(which == 1 ? "Formatfehler in c_sub1" : "Formatfehler in c_sub2");
  if (!header) return false;
  SubGroups& s = which == 1 ? sub1 : sub2;
  s.clear();
  std::string tok, a, b;
  for (uint32_t grp = 0; grp < g; ++grp) {
    uint32_t n;
    if (!(in >> n)) return false;
    std::vector<std::string> group;
    for (uint32_t j = 0; j < n; ++j) {
      if (!ReadToken(in, tok)) return false;
      if (!SafeFileName(tok)) {
        LogFormat("bad substructure name: " + tok);
        return false;
      }
      group.push_back(tok);
    }
    // The group's own bounds come between the names and the members' bounds: "2 a b 1 2 0 1 1 inf"
    // is a group of a and b with bounds 1..2, where a may occur 0..1 times and b 1..inf.
    if (!ReadToken(in, a) || !ReadToken(in, b)) return false;
    std::vector<uint32_t> lo, hi;
    for (uint32_t j = 0; j < n; ++j) {
      std::string x, y;
      if (!ReadToken(in, x) || !ReadToken(in, y)) return false;
      lo.push_back(TokenToCount(x));
      hi.push_back(TokenToCount(y));
    }
    // Stored only once the whole group has been read, so the five lists keep the same length even
    // when reading breaks off.
    s.names.push_back(std::move(group));
    s.group_min.push_back(TokenToCount(a));
    s.group_max.push_back(TokenToCount(b));
    s.min.push_back(std::move(lo));
    s.max.push_back(std::move(hi));
  }
  return true;
}

bool ClassInfo::c_end(std::istream& in) {
  uint32_t l, g;
  const bool header = ReadHeader(in, l, g);
  if (!header || l != 0 || g != 0) LogFormat("Formatfehler in c_end");
  return header;
}

std::istream& operator>>(std::istream& in, ClassInfo& c) {
  const bool atEnd = !in || in.peek() == std::char_traits<char>::eof();
  c.valid = true;
  // A tag missing from the file leaves its range at these values, which limit nothing. Without the
  // reset, the reused scratch record would carry one record's ranges into the next.
  c.dbe1_min = c.dbe2_min = 0;
  c.dbe1_max = c.dbe2_max = ClassInfo::kInf;
  c.names.clear();
  c.sum1_elem.clear();
  c.sum1_min.clear();
  c.sum1_max.clear();
  c.sum2_elem.clear();
  c.sum2_min.clear();
  c.sum2_max.clear();
  c.sub1.clear();
  c.sub2.clear();
  if (atEnd) {
    c.valid = false;
    return in;
  }
  std::string tok;
  while (true) {
    if (!ReadToken(in, tok)) {
      // Running out of text before /C_END drops the record silently; only other read failures are
      // logged.
      if (!in.eof()) LogFormat("in mci-file: read-error");
      c.valid = false;
      return in;
    }
    // A word that matches no tag leaves ok true and is passed over, so reading resumes at the next
    // known tag.
    bool ok = true;
    if (tok == "/C_NAME") {
      ok = c.c_name(in);
    } else if (tok == "/C_SUM1") {
      ok = c.c_sum(in, 1);
    } else if (tok == "/C_SUM2") {
      ok = c.c_sum(in, 2);
    } else if (tok == "/C_DBE1") {
      ok = c.c_dbe(in, 1);
    } else if (tok == "/C_DBE2") {
      ok = c.c_dbe(in, 2);
    } else if (tok == "/C_SUB1") {
      ok = c.c_sub(in, 1);
    } else if (tok == "/C_SUB2") {
      ok = c.c_sub(in, 2);
    } else if (tok == "/C_END") {
      // A record without a name is useless, as both the lookup by classifier and the sort order
      // depend on names.
      c.valid = c.c_end(in) && !c.names.empty();
      return in;
    }
    if (!ok) {
      c.valid = false;
      return in;
    }
  }
}

void InsertSorted(std::vector<ClassInfo>& list, const ClassInfo& c) {
  // The search stops at the first equal name, so records sharing a first name end up with the last
  // one read in front.
  auto it = list.begin();
  while (it != list.end() && !(c <= *it)) ++it;
  list.insert(it, c);
}

void ReadClassInfoStream(std::istream& in, std::vector<ClassInfo>& list) {
  ClassInfo scratch;
  // A number that cannot be read leaves failbit set and ends the loop: records already inserted
  // stay, later ones are not read. A refused substructure name does not set it, so reading goes on
  // from there. Blanks after the last record cost one more round, which yields an invalid record.
  while (in && in.peek() != std::char_traits<char>::eof()) {
    in >> scratch;
    if (scratch.IsValid() && !in.fail()) InsertSorted(list, scratch);
  }
}

bool ReadClassInfoFile(const std::string& path, std::vector<ClassInfo>& list) {
  kernel::RegularFileIn in(path);
  if (!in) return false;
  ReadClassInfoStream(in, list);
  return true;
}
