/*
 * Turns labelled text records into a spectrum, one record per call of read. The constructor picks
 * the format from the path and opens the file; read empties the spectrum, then takes word after
 * word and hands each to the label reader of that format. Words that are no known label are passed
 * over, which is also how the data of skipped sections disappears. Word and Real work directly on
 * the stream buffer while integers use the stream operators, so all of them share one file
 * position and one set of error flags. Order within a record matters: NPOINTS has to precede
 * XYDATA, and the formula and ident have to precede the connection table, which copies both.
 */
#include "spectra/specin.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <locale>
#include <vector>

#include <sys/stat.h>

#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/peak_spectrum.h"
#include "spectra/text_format.h"

namespace {

void Error(const char* text) { spectra_text::ErrorLine(text); }

// The compact formula of a JCAMP-DX file writes a count of 1 as nothing ("C12H15ClO3"); the formula text
// of this program needs every count, so each element symbol (an upper-case letter and its lower-case
// letters) without digits gets a 1. Anything else ends the text as it would end the formula.
std::string WithCounts(const std::string& text) {
  // "C2H6O" becomes "C2H6O1": C and H bring their digits, and O, followed by none, gets the 1.
  std::string out;
  size_t i = 0;
  // The cast keeps characters above 127 from reaching isupper as negative values, for which it is
  // undefined.
  while (i < text.size() && std::isupper(static_cast<unsigned char>(text[i])) != 0) {
    out += text[i++];
    while (i < text.size() && std::islower(static_cast<unsigned char>(text[i])) != 0) out += text[i++];
    const size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) out += text[i++];
    if (i == digits) out += '1';
  }
  return out;
}

}  // namespace

specin::specin(atomtab& atoms, const std::string& path) : atoms_(atoms) {
  if (path.find(".tra") != std::string::npos)
    kind_ = kTranspec;
  else if (path.find(".jdx") != std::string::npos)
    kind_ = kJcamp;
  else
    Error("fileformat unrecognizable");
  // Only a regular file is read: a device never ends and a pipe blocks the open until a writer comes.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    Error("specfile not found");
    return;
  }
  in_.open(path);
  if (!in_) Error("specfile not found");
  // The classic locale keeps integer input independent of the user's settings, such as digit
  // grouping.
  in_.imbue(std::locale::classic());
}

bool specin::read(spectrum& s) {
  if (kind_ == kUnknown) {
    Error("fileformat unrecognizable");
    return false;
  }
  // Everything a record may leave out is emptied first, so that no field of the previous record
  // shows up in this one. The content of s.structure is left alone; structurePresent tells whether
  // it belongs to this record.
  s.name.reset();
  s.identText.reset();
  s.gcData.reset();
  s.aesCount = 0;
  s.aesElements.clear();
  s.aesFirst.clear();
  s.aesSecond.clear();
  s.ident = 0;
  s.formula = EmpForm(atoms_);
  s.molWeight = 0;
  // Without this a record lacking NPOINTS would read its peaks with the count of the record before
  // it.
  npoints_ = 0;
  s.ClearPeaks();
  s.structurePresent = false;
  s.structureInconsistent = false;
  // Reached with a file that did not open; the caller gets false and an emptied spectrum.
  if (!in_.is_open()) return false;

  std::string token;
  bool end = false;
  while (!end) {
    // No further word means the file ended before an end label, so whatever was read of this
    // record is reported as false.
    if (!Word(token)) return false;
    if (token.size() > kMaxToken) {
      Error("in specfile: line too long");
      continue;
    }
    if (kind_ == kTranspec)
      ReadTranspecLabel(token, s, end);
    else
      ReadJcampLabel(token, s, end);
    if (in_.fail() && !in_.eof()) in_.clear();  // a format error: go on with the next token
  }
  // Missing peaks or a missing ident are only logged; the record still counts as read.
  if (s.nonZeroCount == 0) Error("in specfile: no peaks");
  if (s.ident == 0) Error("in specfile: no valid identnr");
  return true;
}

// Reads on even when an earlier error has set the fail flag, since it bypasses the stream
// operators. The white space that ends the word stays unread, and JcampName relies on finding that
// blank.
bool specin::Word(std::string& word) {
  word.clear();
  std::streambuf* buf = in_.rdbuf();
  const auto eof = std::char_traits<char>::eof();
  int c = buf->sgetc();
  while (c != eof && std::isspace(c) != 0) c = buf->snextc();
  // Keep one character past the longest word so that the caller sees it is too long; skip the rest.
  while (c != eof && std::isspace(c) == 0) {
    if (word.size() <= kMaxToken) word += static_cast<char>(c);
    c = buf->snextc();
  }
  // The buffer calls do not touch the stream state, so the end of the file has to be recorded by
  // hand. A last word that touches the end is still returned: "/ENDE" without a line end closes
  // its record.
  if (c == eof) in_.setstate(std::ios::eofbit);
  if (word.empty()) {
    in_.setstate(std::ios::failbit);
    return false;
  }
  return true;
}

bool specin::Real(float& value) {
  // Once a read has failed, later calls fail too without moving on, so a chain of reads stops at
  // the first bad value.
  if (!in_) return false;
  std::streambuf* buf = in_.rdbuf();
  const auto eof = std::char_traits<char>::eof();
  int c = buf->sgetc();
  while (c != eof && std::isspace(c) != 0) c = buf->snextc();
  // The characters a stream would take for a number: sign, digits, point, digits, exponent. None is kept
  // past the longest the files hold; a longer number is read to its end and refused.
  char text[kMaxNumber];
  std::size_t n = 0;
  bool tooLong = false;
  // Consumes the character even when there is no room left for it, so that an overlong number is
  // passed completely.
  auto take = [&] {
    if (n < kMaxNumber)
      text[n++] = static_cast<char>(c);
    else
      tooLong = true;
    c = buf->snextc();
  };
  auto digits = [&] {
    while (c != eof && std::isdigit(c) != 0) take();
  };
  if (c == '+' || c == '-') take();
  digits();
  if (c == '.') {
    take();
    digits();
  }
  if (c == 'e' || c == 'E') {
    take();
    if (c == '+' || c == '-') take();
    digits();
  }
  if (c == eof) in_.setstate(std::ios::eofbit);
  const char* begin = text;
  if (n > 0 && text[0] == '+') ++begin;  // from_chars takes no plus sign
  float parsed = 0;
  const auto [end, error] = std::from_chars(begin, text + n, parsed);
  // The whole text has to be used up by the conversion. "12." and ".5" pass; "1e" is refused
  // because the conversion stops before the e, and "1e99" because it does not fit a float. The
  // failed flag set here is what read clears before the next word.
  if (tooLong || n == 0 || error != std::errc() || end != text + n) {
    value = 0;
    in_.setstate(std::ios::failbit);
    return false;
  }
  value = parsed;
  return true;
}

// Reads the two integers that follow a Transpec label. Which one is the count depends on the
// label: FORMUL, SUMFOR, NAME, PEAKS and CONTAB use b, AES_C uses a, and GC_DAT checks both.
bool specin::KeyLine(int& a, int& b, const char* message) {
  if (in_ >> a >> b) return true;
  Error(message);
  return false;
}

// Weight and formula may come in either order, and whichever arrives second triggers the
// comparison; with only one of them known there is nothing to compare. This side computes the mass
// first and does no more than warn.
void specin::CheckWeight(spectrum& s) {
  if (s.molWeight == 0 || s.formula.NumElements() == 0) return;
  s.formula.CalcMass();
  if (s.molWeight != s.formula.mass) WriteWarning("inconsistent molweight and empform(1)");
}

// The counterpart for a formula that arrives after the weight. It compares formula.mass as it
// stands, so the mass has to be up to date, and it also marks the record inconsistent. ConTab
// never takes that mark back.
void specin::CheckFormula(spectrum& s) {
  if (s.molWeight == 0 || s.formula.NumElements() == 0) return;
  if (s.molWeight != s.formula.mass) {
    WriteWarning("inconsistent molweight and empform(2)");
    s.structureInconsistent = true;
  }
}

// Leaves the stream at the first text column. After a CR LF line end the first get takes the CR,
// the test below takes the LF, and as that is no blank the last get takes the blank. After a bare
// LF the test itself takes the blank.
void specin::SkipLead() {
  in_.get();  // the line end of the key line
  if (in_.peek() == '\r') in_.get();
  if (in_.get() != ' ') in_.get();
}

// Sets end at an end label and handles one section otherwise. Format errors are logged by the
// section and do not end the record: the result is true in each case, and read goes on with the
// next word.
bool specin::ReadTranspecLabel(const std::string& t, spectrum& s, bool& end) {
  int a = 0, b = 0;
  if (t == "/ENDE" || t == "/EOR") {
    end = true;
  } else if (t == "/MOLGEW") {
    if (!KeyLine(a, b, "in specfile: formaterror while reading MOLGEW KEYLINE") || a == 0) return true;
    if (!(in_ >> s.molWeight)) {
      Error("in specfile: formaterror while reading MOLGEW DATALINE");
      return true;
    }
    CheckWeight(s);
  } else if (t == "/FORMUL" || t == "/SUMFOR") {
    if (!KeyLine(a, b, "in specfile: formaterror while reading FORMUL KEYLINE")) return true;
    Formula(s, b, t == "/FORMUL");
  } else if (t == "/IDENT") {
    if (!KeyLine(a, b, "in specfile: formaterror while reading IDENT KEYLINE")) return true;
    Ident(s);
  } else if (t == "/NAME") {
    if (!KeyLine(a, b, "in specfile: formaterror while reading NAME KEYLINE")) return true;
    Name(s, b);
  } else if (t == "/PEAKS") {
    if (!KeyLine(a, b, "in specfile: formaterror while reading PEAK KEYLINE")) return true;
    PeaksTranspec(s, b);
  } else if (t == "/CONTAB") {
    if (!KeyLine(a, b, "in specfile: formaterror while reading CONTAB KEYLINE") || a == 0) return true;
    ConTab(s, b);
  } else if (t == "/GC_DAT") {
    if (!KeyLine(a, b, "in specfile: formaterror while reading GC_DAT KEYLINE")) return true;
    Gc(s, a, b);
  } else if (t == "/AES_C") {
    if (!KeyLine(a, b, "in specfile: formaterror while reading AES_C KEYLINE")) return true;
    Aes(s, a);
  }
  return true;
}

// With add, an entry is a symbol, an unused number and a count, and repeated symbols sum up: C
// with 6 and again C with 2 gives 8. Without add there is no unused number and a repeated symbol
// keeps its last count.
void specin::Formula(spectrum& s, int n, bool add) {
  if (n < 0 || static_cast<unsigned>(n) > atoms_.count) {
    Error("in specfile: inconsistence with atomfile");
    return;
  }
  // Built apart from the spectrum, so that a format error leaves s.formula as it was.
  EmpForm f(atoms_);
  for (int i = 0; i < n; ++i) {
    std::string sym;
    int unused = 0, count = 0;
    if (!Word(sym) || (add && !(in_ >> unused)) || !(in_ >> count) || count < 0) {
      Error("in specfile: formaterror while reading FORMUL DATALINE");
      return;
    }
    const unsigned e = atoms_.has_sym(sym) ? atoms_.get_nu_by_sym(sym) : 0;
    // The numbers of an unknown symbol have been read by now, so the next entry starts in step.
    if (e == 0) continue;
    if (add)
      f.CountAt(e) += static_cast<unsigned>(count);
    else
      f.CountAt(e) = static_cast<unsigned>(count);
  }
  // Has to come before CheckFormula, which compares this mass with the molecular weight.
  f.CalcMass();
  f.ionType = EmpForm::kOEI;
  s.formula = f;
  CheckFormula(s);
}

// The text is a field of up to 15 columns and may contain blanks, which is why it is read by
// character and not as a word. The number is whatever integer follows it, on the same line or a
// later one.
void specin::Ident(spectrum& s) {
  SkipLead();
  std::string text;
  while (text.size() < 15 && in_.peek() != '\n' && in_.peek() != std::char_traits<char>::eof()) text += static_cast<char>(in_.get());
  while (!text.empty() && text.back() == '\r') text.pop_back();
  if (in_.bad()) {
    Error("in specfile: formaterror while reading IDENT DATALINE (idstrg)");
    return;
  }
  // Stored before the number is read, so the text survives a bad number.
  s.identText = text;
  // Read wider than the 32-bit ident so that a larger number or a negative one is refused instead
  // of wrapping.
  long long number = 0;
  if (!(in_ >> number) || number < 0 || number > 0xFFFFFFFFLL) {
    Error("in specfile: formaterror while reading IDENT DATALINE (idnr)");
    return;
  }
  s.ident = static_cast<uint32_t>(number);
}

// The length from the key line is an upper limit, and a line end stops the text earlier. With a
// length of 0 or less the name is present but empty.
void specin::Name(spectrum& s, int length) {
  SkipLead();
  std::string text;
  while (length > 0 && static_cast<int>(text.size()) < length && in_.peek() != '\n' &&
         in_.peek() != std::char_traits<char>::eof() && text.size() < spectra_text::kMaxReadLength)
    text += static_cast<char>(in_.get());
  while (!text.empty() && text.back() == '\r') text.pop_back();
  s.name = text;
}

void specin::PeaksTranspec(spectrum& s, int n) {
  // Only a warning: a longer list is still read in full.
  if (n > static_cast<int>(kManyPeaks)) WriteWarning("in specfile: too many peaks");
  if (n <= 0) {
    Error("in specfile: too few peaks");
    return;
  }
  std::vector<peak> list;
  int last = 0;
  bool warned = false;
  for (int i = 0; i < n; ++i) {
    float mass = 0, intensity = 0;
    if (!Real(mass) || !Real(intensity)) {
      Error("in specfile: formaterror while reading PEAK DATALINES");
      // Leaves before SetPeaks, so one bad line drops the whole list rather than storing a part of
      // it.
      return;
    }
    // Truncated like a C cast, but never outside int: such masses are refused when the arrays are built.
    const int m = mass > 2e9f ? spectrum::kMaxMass + 1 : mass < -2e9f ? -1 : static_cast<int>(mass);
    // Masses are expected to rise strictly, so a repeated mass counts as out of order too. The
    // warning comes once per list and the peaks are kept.
    if (i > 0 && m <= last && !warned) {
      WriteWarning("in specfile: unorganized peaks");
      warned = true;
    }
    last = std::max(last, m);
    list.push_back({m, intensity});
  }
  s.SetPeaks(list, "out of memeory (specin)", spectrum::kBasePeak);
}

// A table cut short by a format error holds fewer atoms than it announced: it is kept as present but
// unusable, so that nothing reads atoms that were never added.
static void Broken(spectrum& s, const char* message) {
  // The atoms and bonds added so far stay in the structure, and finish is not run on them.
  Error(message);
  s.structure.ok = false;
  s.structure.inconsistent = true;
  s.structureInconsistent = true;
  s.structure.ident = s.ident;
  s.structurePresent = true;
}

// Each atom entry holds its number, mass, charge and coordinates, a neighbour count k, then k
// neighbour numbers and k bond multiplicities. The formula has to be known by now, because init
// copies it and finish checks the hydrogens against it.
void specin::ConTab(spectrum& s, int atoms) {
  if (atoms <= 0) return;
  s.structure.init(s.formula, static_cast<uint32_t>(atoms));
  int explicitH = 0;
  for (int i = 1; i <= atoms; ++i) {
    int number = 0, unused1 = 0, mass = 0, unused2 = 0, charge = 0, k = 0;
    float x = 0, y = 0, z = 0;
    if (!(in_ >> number >> unused1 >> mass >> unused2 >> charge) || !Real(x) || !Real(y) || !Real(z) || !(in_ >> k)) {
      return Broken(s, "in specfile: formaterror while reading CONTAB DATALINE (1)");
    }
    const unsigned e = mass > 0 ? atoms_.get_nu_by_mass(static_cast<unsigned>(mass)) : atomtab::kMiss;
    if (e == atomtab::kMiss || e == 0 || e > atoms_.count) {
      // An element the table does not have cannot stand in the structure.
      s.structure.ok = false;
      s.structure.inconsistent = true;
      s.structureInconsistent = true;
    }
    if (charge != 0) {
      s.structure.inconsistent = true;
      s.structureInconsistent = true;
    }
    // The placeholder "?" still takes a place in the structure, so the atoms after it keep the
    // index that the bonds refer to.
    const std::string symbol = e == atomtab::kMiss || e == 0 || e > atoms_.count ? "?" : atoms_.symbol[e];
    if (symbol == "H") ++explicitH;
    s.structure.add_atom(symbol, x, y, z, charge);
    // This has to precede the loops below, which fill arrays of kMaxNeighbours entries.
    if (k < 0 || k > kMaxNeighbours) {
      return Broken(s, "in specfile: formaterror while reading CONTAB-Dataline (3)");
    }
    int neighbours[kMaxNeighbours] = {};
    int multiplicity[kMaxNeighbours] = {};
    for (int j = 0; j < k; ++j) {
      if (!(in_ >> neighbours[j])) {
        return Broken(s, "in specfile: formaterror while reading CONTAB-Dataline (3)");
      }
    }
    for (int j = 0; j < k; ++j) {
      if (!(in_ >> multiplicity[j])) {
        return Broken(s, "in specfile: formaterror while reading CONTAB-Dataline (4)");
      }
      if (multiplicity[j] == 6) {
        WriteWarning("in specfile: bond multiplicity 6 read as 1");
        multiplicity[j] = 1;
      } else if (multiplicity[j] > 4) {
        Error("in specfile: wrong multiplicity while reading CONTAB-Dataline");
      }
    }
    // A bond listed at both of its atoms is taken from the lower number only: for 1-2, atom 1 adds
    // it and atom 2 passes over it.
    for (int j = 0; j < k; ++j)
      if (neighbours[j] > number) s.structure.add_bond(number, neighbours[j], multiplicity[j]);
  }
  // finish comes first because it removes the explicit hydrogens and renumbers the rest, and the
  // test for unbonded atoms looks at what is left.
  const bool finished = s.structure.finish(explicitH);
  if (!finished || s.structure.has_unbonded_atom()) {
    s.structure.inconsistent = true;
    s.structureInconsistent = true;
  }
  s.structure.ident = s.ident;
  s.structurePresent = true;
}

void specin::Gc(spectrum& s, int a, int b) {
  if (a != 2 || b != 6) return;  // the values are skipped as tokens
  // Collected locally, so gcData is set only when all six values were read.
  std::array<float, 6> gc{};
  for (float& v : gc) {
    if (!Real(v)) {
      Error("in specfile: formaterror while reading GC_DAT DATALINE");
      return;
    }
  }
  s.gcData = gc;
}

void specin::Aes(spectrum& s, int n) {
  if (n < 1 || static_cast<unsigned>(n) > atoms_.count) return;
  s.aesElements.assign(1, 0);
  s.aesFirst.assign(1, 0.0f);
  s.aesSecond.assign(1, 0.0f);
  for (int i = 0; i < n; ++i) {
    std::string sym;
    float first = 0, second = 0;
    if (!Word(sym) || !Real(first) || !Real(second)) {
      Error("in specfile: formaterror while reading AES_C DATALINE");
      // Unlike the peak list, the entries before the error are kept, and the count below covers
      // them.
      break;
    }
    if (!atoms_.has_sym(sym)) {
      Error("no valid element (specin)");
      continue;
    }
    // Values out of range are logged, but the entry is stored all the same.
    if (!(first > 0) || !(second >= 0)) Error("invalid values (specin)");
    s.aesElements.push_back(static_cast<int32_t>(atoms_.get_nu_by_sym(sym)));
    s.aesFirst.push_back(first);
    s.aesSecond.push_back(second);
  }
  // Entry 0 is padding and does not count.
  s.aesCount = static_cast<uint32_t>(s.aesElements.size() - 1);
}

// A label is matched as a whole word including its "=", so a blank has to follow it: "##MW=180" is
// a single word and matches nothing.
bool specin::ReadJcampLabel(const std::string& t, spectrum& s, bool& end) {
  if (t == "##END=") {
    end = true;
  } else if (t == "##TITLE=") {
    long long number = 0;
    if (!(in_ >> number) || number < 0 || number > 0xFFFFFFFFLL)
      Error("in specfile: formaterror while reading TITLE");
    else
      s.ident = static_cast<uint32_t>(number);
  } else if (t == "##NAME=") {
    JcampName(s);
  } else if (t == "##MW=") {
    int mw = 0;
    if (!(in_ >> mw)) {
      Error("in specfile: formaterror while reading MW");
      return true;
    }
    s.molWeight = mw;
    CheckWeight(s);
  } else if (t == "##MOLFORM=") {
    JcampFormula(s);
  } else if (t == "##NPOINTS=") {
    long long n = 0;
    if (!(in_ >> n) || n < 0 || n > 0xFFFFFFFFLL)
      Error("in specfile: formaterror while reading NPOINTS");
    else
      npoints_ = static_cast<uint32_t>(n);
  } else if (t == "##XYDATA=") {
    PeaksJcamp(s);
  }
  return true;
}

// The first character is the blank that Word left behind the label; the name is the rest of that
// line and may contain blanks.
void specin::JcampName(spectrum& s) {
  if (in_.get() != ' ') {
    Error("in specfile: formaterror while reading NAME blank");
    return;
  }
  std::string text;
  while (text.size() < 499 && in_.peek() != std::char_traits<char>::eof()) {
    const char c = static_cast<char>(in_.get());
    text += c;
    if (c == '\n') break;
  }
  if (!text.empty()) text.pop_back();  // the line end
  while (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.empty()) {
    WriteWarning("in specfile: empty name field");
    s.name.reset();
    return;
  }
  s.name = text;
}

// The formula is one word; after a blank the remainder would be read as further labels.
void specin::JcampFormula(spectrum& s) {
  std::string text;
  if (!Word(text) || text.size() > kMaxToken) {
    Error("in specfile: formaterror while reading MOLFORM string");
    return;
  }
  EmpForm f(atoms_, WithCounts(text).c_str());
  f.ionType = EmpForm::kOEI;
  s.formula = f;
  CheckFormula(s);
}

void specin::PeaksJcamp(spectrum& s) {
  std::string form;
  if (!Word(form)) {
    Error("in specfile: formaterror while reading XYDATA prolog");
    return;
  }
  // The count comes from an NPOINTS label earlier in the same record. The format word read above
  // is only consumed.
  const uint32_t n = npoints_;
  if (n == 0) Error("in specfile: NPOINTS unknown");
  if (n > kManyPeaks) WriteWarning("in specfile: too many peaks");
  if (n == 0) {
    Error("in specfile: too few peaks");
    return;
  }
  std::vector<peak> list;
  for (uint32_t i = 0; i < n; ++i) {
    int mass = 0;
    float intensity = 0;
    // The comma has to follow the mass directly, as get does not skip blanks: "43,100" gives mass
    // 43 and intensity 100.
    if (!(in_ >> mass) || in_.get() != ',' || !Real(intensity)) {
      Error("in specfile: formaterror while reading XYDATA");
      return;
    }
    list.push_back({mass, intensity});
  }
  s.SetPeaks(list, "out of memeory (specin)", spectrum::kBasePeak);
}
