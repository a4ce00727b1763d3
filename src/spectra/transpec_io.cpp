// The Transpec text form of a spectrum record.
#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/token_reader.h"
#include "spectra/text_format.h"
#include "spectra/transpec.h"

using spectra_text::AppendRight;
using spectra_text::Decimal;
using spectra_text::Fixed;

namespace {

// "<tag padded to 7><first in 5><second in 5>\n".
void SpecHeader(std::string& out, const char* tag, long long first, long long second) {
  // The tag comes already padded with blanks to seven characters; the reader splits at white space
  // and never sees the padding. A number of five or more digits still gets one blank in front.
  out += tag;
  AppendRight(out, Decimal(first), 5);
  AppendRight(out, Decimal(second), 5);
  out.push_back('\n');
}

// The AES, derivative and ion headers end in "0" and the line feed, aligned together in 5 columns.
void ShortHeader(std::string& out, const char* tag, long long first) {
  out += tag;
  AppendRight(out, Decimal(first), 5);
  out += "   0\n";
}

void WriteFormula(std::string& out, TranSpec& t) {
  // Short entries take seven columns: a blank, then "C" with its count in 5 columns, or "Cl" with
  // its count in 4. A symbol of six or more characters makes the width zero or negative, and
  // AppendRight still puts one blank before the count, which the reader needs to split the two.
  const int f = t.formulaSymbols.x1_used;
  SpecHeader(out, "/SUMFOR", 1, f);
  for (int i = 1; i <= f; ++i) {
    const STRING_TG& sym = t.formulaSymbols(KPOS, i);
    out.push_back(' ');
    out += sym.Text();
    AppendRight(out, Decimal(t.formulaCounts(KPOS, i)), 6 - sym.Length());
  }
  out.push_back('\n');
}

void WritePeaks(std::string& out, TranSpec& t) {
  const int n = t.PeakCount();
  out += "/PEAKS ";
  AppendRight(out, Decimal(n / 5 + 1), 5);
  AppendRight(out, Decimal(n), 5);
  for (int i = 1; i <= n; ++i) {
    if ((i - 1) % 5 == 0) out.push_back('\n');
    out.push_back(' ');
    // The mass is an int written with one decimal, 28 as "28.0"; ReadTruncated takes it back as a
    // floating value and cuts it to 28. The blank pushed before the field already separates it,
    // hence first is true.
    AppendRight(out, Fixed(t.masses(KPOS, i), 1), 6, true);
    out.push_back(' ');
    AppendRight(out, Fixed(t.intensities(KPOS, i), 2), 6, true);
  }
  out.push_back('\n');
}

void WriteGc(std::string& out, TranSpec& t) {
  SpecHeader(out, "/GC_DAT", 2, 6);
  for (int row = 0; row < 2; ++row) {
    out.push_back(' ');
    AppendRight(out, Fixed(t.gcData[3 * row], 1), 6, true);
    AppendRight(out, Fixed(t.gcData[3 * row + 1], 2), 9);
    AppendRight(out, Fixed(t.gcData[3 * row + 2], 2), 9);
    out.push_back('\n');
  }
}

void WriteAes(std::string& out, TranSpec& t) {
  const int a = t.aesSymbols.x1_used;
  ShortHeader(out, "/AES_C ", a);
  for (int i = 1; i <= a; ++i) {
    const STRING_TG& sym = t.aesSymbols(KPOS, i);
    out.push_back(' ');
    out += sym.Text();
    AppendRight(out, Fixed(t.aesAverages(KPOS, i), 3), 9 - sym.Length());
    AppendRight(out, Fixed(t.aesDeviations(KPOS, i), 3), 7);
    out.push_back('\n');
  }
}

void WriteIons(std::string& out, TranSpec& t) {
  // ionValues1 sets the number of rows, so the other three arrays must have at least as many
  // entries. Fields are separated by single blanks without columns, and the text at the end of the
  // row is read back as one word.
  const int k = t.ionValues1.x1_used;
  ShortHeader(out, "/IONS  ", k);
  for (int i = 1; i <= k; ++i) {
    out += ' ' + Fixed(t.ionValues1(KPOS, i), 3) + ' ' + Fixed(t.ionValues2(KPOS, i), 3) + ' ' +
           Decimal(t.ionNumbers(KPOS, i)) + ' ' + t.ionTexts(KPOS, i).Text() + '\n';
  }
}

}  // namespace

// Sections are gathered in one string, and those without data are left out. The base peak is not
// written, so a record read back from this text has basePeak 0 until FindBasePeak runs.
std::ostream& operator<<(std::ostream& out, TranSpec& t) {
  if (!t.valid) {
    TranSpec::LogError(KPOS, "in ostream<<TranSpec&: bad spectrum");
    return out;
  }
  std::string text;
  if (t.ident != 0) {
    SpecHeader(text, "/IDENT ", 1, 0);
    std::string id(t.identText.Text());
    // The reader takes up to 15 characters here, blanks included, so the text is cut or padded to
    // that width; a shorter field would let the reader run on into the ident that follows.
    if (id.size() > static_cast<std::size_t>(TranSpec::kIdentTextWidth)) id.resize(TranSpec::kIdentTextWidth);
    text.push_back(' ');
    AppendRight(text, id, TranSpec::kIdentTextWidth, true);
    AppendRight(text, Decimal(t.ident), 11);
    text.push_back('\n');
  }
  if (t.casNumber.Length() > 0) {
    SpecHeader(text, "/CASNR ", 1, 0);
    text += ' ' + std::string(t.casNumber.Text()) + '\n';
  }
  if (t.name.Length() > 0) {
    SpecHeader(text, "/NAME  ", 1, t.name.Length());
    text += ' ' + std::string(t.name.Text()) + '\n';
  }
  if (t.molWeight != 0) {
    SpecHeader(text, "/MOLGEW", 1, 0);
    text.push_back(' ');
    AppendRight(text, Decimal(t.molWeight), 4, true);
    text.push_back('\n');
  }
  if (t.formulaSymbols.x1_used > 0) WriteFormula(text, t);
  if (t.conTab.valid && t.conTab.atomCount > 0) {
    SpecHeader(text, "/CONTAB", 2LL * t.conTab.atomCount, t.conTab.atomCount);
    // The table is written straight to the stream, so the sections gathered so far must go out
    // first to stay ahead of it.
    out << text;
    text.clear();
    out << t.conTab;
  }
  if (t.PeakCount() > 0) WritePeaks(text, t);
  if (t.hasGcData) WriteGc(text, t);
  if (t.aesSymbols.x1_used > 0) WriteAes(text, t);
  if (t.derivName.Length() > 0) {
    ShortHeader(text, "/DERIV ", 1);
    text.push_back(' ');
    AppendRight(text, Decimal(t.derivNumber1), 3, true);
    text.push_back(' ');
    AppendRight(text, Decimal(t.derivNumber2), 3, true);
    text += ' ' + std::string(t.derivName.Text()) + '\n';
  }
  if (t.ionValues1.x1_used > 0) WriteIons(text, t);
  // The end mark is written even when no section is, because operator>> goes on reading until it
  // meets one.
  text += "/EOR       0    0\n";
  out << text;
  return out;
}

// ---- reader ----

namespace {

// A word holding a NUL byte would be cut short in the record: the token reader refuses it.
using kernel::ReadWord;

bool ReadHeader(std::istream& in, uint32_t& first, uint32_t& second) {
  return spectra_text::ReadU32(in, first) && spectra_text::ReadU32(in, second);
}

bool ReadFloat(std::istream& in, float& v) { return static_cast<bool>(in >> v); }

// A floating value truncated toward zero into an int; values outside int fail the stream.
bool ReadTruncated(std::istream& in, int32_t& v) {
  double d = 0.0;
  if (!(in >> d)) return false;
  // The limits lie one beyond the int range because truncation pulls values back inside:
  // -2147483648.5 becomes -2147483648. A cast from outside the range would be undefined. NaN fails
  // both comparisons and is refused too.
  if (!(d > -2147483649.0 && d < 2147483648.0)) {
    in.setstate(std::ios::failbit);
    return false;
  }
  v = static_cast<int32_t>(d);
  return true;
}

// Exactly n entries: storage larger than n is released first.
template <class V>
bool ResizeVek(V& v, int n) {
  if (v.x1_dim > n) v.FREE();
  v.ReAlloc(KPOS, n);
  if (!v.ok) return false;
  v.x1_used = n;
  return true;
}

}  // namespace

// The position logged is that of this function whichever reader failed, so only the message can
// tell them apart. The result is always false, so that a reader can return the call itself.
bool TranSpec::ReadFail(std::string_view message) {
  LogError(KPOS, message);
  valid = false;
  return false;
}

bool TranSpec::t_ident(std::istream& in) {
  uint32_t first = 0, second = 0;
  // Reading the header stops after its last digit. SkipToBlank then passes the line feed and the
  // one blank that opens the data line, so the text starts at its first column.
  if (!ReadHeader(in, first, second) || !spectra_text::SkipToBlank(in)) return ReadFail("Lesefehler in t_ident");
  std::string text;
  while (static_cast<int>(text.size()) < kIdentTextWidth) {
    const int c = in.peek();
    if (c == std::char_traits<char>::eof() || c == '\n' || c == '\r') break;
    text.push_back(static_cast<char>(in.get()));
  }
  identText = text.c_str();
  if (!spectra_text::ReadU32(in, ident)) return ReadFail("Lesefehler in t_ident");
  return true;
}

bool TranSpec::t_name(std::istream& in) {
  uint32_t lines = 0, length = 0;
  if (!ReadHeader(in, lines, length)) return ReadFail("Lesefehler in t_name");
  std::string line;
  // Only the first line loses its leading blank; later ones are joined on as they stand. The
  // length from the header is not used, and a line count that is too large ends with the stream,
  // since ReadRestOfLine fails once nothing is left. The lines are appended to name, which
  // operator>> has emptied before.
  for (uint32_t i = 0; i < lines; ++i) {
    if (i == 0 && !spectra_text::SkipToBlank(in)) return ReadFail("Lesefehler in t_name");
    if (!spectra_text::ReadRestOfLine(in, line)) return ReadFail("Lesefehler in t_name");
    // The name is written back on one line, which must not outgrow what a reader takes.
    if (static_cast<std::size_t>(name.Length()) + line.size() > spectra_text::kMaxReadLength)
      return ReadFail("Lesefehler in t_name");
    name += line.c_str();
  }
  return true;
}

bool TranSpec::t_casnr(std::istream& in) {
  uint32_t first = 0, second = 0;
  std::string line;
  if (!ReadHeader(in, first, second) || !spectra_text::SkipToBlank(in) || !spectra_text::ReadRestOfLine(in, line))
    return ReadFail("Lesefehler in t_casnr");
  casNumber = line.c_str();
  return true;
}

bool TranSpec::t_baspk(std::istream& in) {
  uint32_t first = 0, second = 0;
  if (!ReadHeader(in, first, second) || !ReadTruncated(in, basePeak) || !ReadFloat(in, basePeakIntensity))
    return ReadFail("Lesefehler in t_baspk");
  return true;
}

bool TranSpec::t_peaks(std::istream& in) {
  uint32_t lines = 0, n = 0;
  // The count is checked before it is cast and used for storage. The number of lines is ignored:
  // the values are separated by white space, so line breaks among them do not matter.
  if (!ReadHeader(in, lines, n) || n > kMaxPeaks) return ReadFail("Lesefehler in t_peaks");
  const int count = static_cast<int>(n);
  if (!ResizeVek(masses, count) || !ResizeVek(intensities, count)) return ReadFail("out of memory");
  for (int i = 1; i <= count; ++i) {
    if (!ReadTruncated(in, masses(KPOS, i)) || !ReadFloat(in, intensities(KPOS, i)))
      return ReadFail("Lesefehler in t_peaks");
  }
  return true;
}

bool TranSpec::t_gcdata(std::istream& in) {
  uint32_t first = 0, second = 0;
  if (!ReadHeader(in, first, second)) return ReadFail("Lesefehler in t_gcdata");
  // A zero in either header number means that no values are read. Otherwise six are read whatever
  // the numbers say, and hasGcData is set only once all six are in.
  if (first == 0 || second == 0) return true;
  for (float& v : gcData)
    if (!ReadFloat(in, v)) return ReadFail("Lesefehler in t_gcdata");
  hasGcData = true;
  return true;
}

bool TranSpec::t_aesc(std::istream& in) {
  uint32_t a = 0, second = 0;
  if (!ReadHeader(in, a, second) || a > kMaxRows) return ReadFail("Lesefehler in t_aesc");
  const int count = static_cast<int>(a);
  if (!ResizeVek(aesSymbols, count) || !ResizeVek(aesAverages, count) || !ResizeVek(aesDeviations, count))
    return ReadFail("out of memory");
  for (int i = 1; i <= count; ++i) {
    if (!ReadWord(in, aesSymbols(KPOS, i)) || !ReadFloat(in, aesAverages(KPOS, i)) ||
        !ReadFloat(in, aesDeviations(KPOS, i)))
      return ReadFail("Lesefehler in t_aesc");
  }
  return true;
}

bool TranSpec::t_deriv(std::istream& in) {
  uint32_t first = 0, second = 0;
  if (!ReadHeader(in, first, second) || !spectra_text::ReadU32(in, derivNumber1) ||
      !spectra_text::ReadU32(in, derivNumber2) || !ReadWord(in, derivName))
    return ReadFail("Lesefehler in t_deriv");
  return true;
}

bool TranSpec::t_ions(std::istream& in) {
  uint32_t k = 0, second = 0;
  if (!ReadHeader(in, k, second) || k > kMaxRows) return ReadFail("Lesefehler in t_ions");
  const int count = static_cast<int>(k);
  if (!ResizeVek(ionValues1, count) || !ResizeVek(ionValues2, count) || !ResizeVek(ionNumbers, count) ||
      !ResizeVek(ionTexts, count))
    return ReadFail("out of memory");
  for (int i = 1; i <= count; ++i) {
    if (!(in >> ionValues1(KPOS, i)) || !(in >> ionValues2(KPOS, i)) ||
        !spectra_text::ReadU32(in, ionNumbers(KPOS, i)) || !ReadWord(in, ionTexts(KPOS, i)))
      return ReadFail("Lesefehler in t_ions");
  }
  return true;
}

bool TranSpec::t_molgew(std::istream& in) {
  uint32_t first = 0, second = 0;
  if (!ReadHeader(in, first, second) || !spectra_text::ReadU32(in, molWeight)) return ReadFail("Lesefehler in t_molgew");
  return true;
}

bool TranSpec::t_formul(std::istream& in) {
  uint32_t first = 0, f = 0;
  if (!ReadHeader(in, first, f) || f > kMaxRows) return ReadFail("Lesefehler in t_formul");
  const int count = static_cast<int>(f);
  if (!ResizeVek(formulaSymbols, count) || !ResizeVek(formulaCounts, count)) return ReadFail("out of memory");
  for (int i = 1; i <= count; ++i) {
    // Entries here have three fields and the middle one is dropped, so "C 3 6" stores C with 6;
    // /SUMFOR entries have two fields. Both tags fill the same arrays, so the later one in a
    // record wins.
    uint32_t unused = 0;
    if (!ReadWord(in, formulaSymbols(KPOS, i)) || !spectra_text::ReadU32(in, unused) ||
        !spectra_text::ReadU32(in, formulaCounts(KPOS, i)))
      return ReadFail("Lesefehler in t_formul");
    if (formulaCounts(KPOS, i) == 0) return ReadFail("Null in Summenformel");
  }
  return true;
}

bool TranSpec::t_sumfor(std::istream& in) {
  uint32_t first = 0, f = 0;
  if (!ReadHeader(in, first, f) || f > kMaxRows) return ReadFail("Lesefehler in t_sumfor");
  const int count = static_cast<int>(f);
  if (!ResizeVek(formulaSymbols, count) || !ResizeVek(formulaCounts, count)) return ReadFail("out of memory");
  for (int i = 1; i <= count; ++i) {
    if (!ReadWord(in, formulaSymbols(KPOS, i)) || !spectra_text::ReadU32(in, formulaCounts(KPOS, i)) ||
        formulaCounts(KPOS, i) == 0)
      return ReadFail("Lesefehler in t_sumfor");
  }
  return true;
}

bool TranSpec::t_contab(std::istream& in) {
  uint32_t first = 0, n = 0;
  if (!ReadHeader(in, first, n)) return ReadFail("Lesefehler in t_contab");
  if (n == 0) return true;
  if (n > ConTab::kMaxAtoms || static_cast<uint64_t>(first) != 2ULL * n) return ReadFail("Lesefehler in t_contab");
  conTab.atomCount = n;
  in >> conTab;
  if (in.fail() || !conTab.valid) return ReadFail("Lesefehler in t_contab");
  return true;
}

bool TranSpec::t_end(std::istream& in) {
  uint32_t first = 0, second = 0;
  if (!ReadHeader(in, first, second)) return ReadFail("Lesefehler in t_end");
  return true;
}

namespace {

using TagReader = bool (TranSpec::*)(std::istream&);

struct Tag {
  const char* text;
  TagReader reader;
};

// The texts carry no padding, since ReadToken ends a token at white space. /EOR and /ENDE are not
// listed because operator>> handles them itself to leave its loop. /BASPK and /FORMUL are read
// here, though operator<< does not write them.
constexpr Tag kTags[] = {
    {"/IDENT", &TranSpec::t_ident},   {"/NAME", &TranSpec::t_name},     {"/CASNR", &TranSpec::t_casnr},
    {"/BASPK", &TranSpec::t_baspk},   {"/PEAKS", &TranSpec::t_peaks},   {"/GC_DAT", &TranSpec::t_gcdata},
    {"/AES_C", &TranSpec::t_aesc},    {"/DERIV", &TranSpec::t_deriv},   {"/IONS", &TranSpec::t_ions},
    {"/MOLGEW", &TranSpec::t_molgew}, {"/FORMUL", &TranSpec::t_formul}, {"/SUMFOR", &TranSpec::t_sumfor},
    {"/CONTAB", &TranSpec::t_contab},
};

}  // namespace

// Clears the record, then takes one token at a time and hands the stream to the reader whose tag
// matches, until an end tag comes. The first failure ends the record at once and leaves the stream
// where that reader stopped.
std::istream& operator>>(std::istream& in, TranSpec& t) {
  spectra_text::ClassicLocale classic(in);
  const bool atEnd = in.peek() == std::char_traits<char>::eof();
  t.valid = true;
  t.ident = 0;
  t.identText = "";
  t.casNumber = "";
  t.name = "";
  t.basePeak = 0;
  t.basePeakIntensity = 0.0f;
  t.masses.x1_used = 0;
  t.intensities.x1_used = 0;
  t.hasGcData = false;
  t.aesSymbols.x1_used = 0;
  t.aesAverages.x1_used = 0;
  t.aesDeviations.x1_used = 0;
  t.molWeight = 0;
  t.formulaSymbols.x1_used = 0;
  t.formulaCounts.x1_used = 0;
  t.conTab.atomCount = 0;
  t.derivName = "";
  t.ionValues1.x1_used = 0;
  t.ionValues2.x1_used = 0;
  t.ionNumbers.x1_used = 0;
  t.ionTexts.x1_used = 0;
  if (atEnd) {
    t.valid = false;
    return in;
  }
  std::string token;
  for (;;) {
    spectra_text::ReadToken(in, token);
    // The end of the stream here means that no end section was completed; even "/EOR" as the very
    // last characters is refused, because its two numbers are missing.
    if (in.eof() || in.fail()) {
      t.valid = false;
      return in;
    }
    if (token == "/EOR" || token == "/ENDE") {
      // The result can be dropped: t_end clears valid on failure, and the test after the loop
      // keeps it cleared.
      t.t_end(in);
      break;
    }
    // A token that matches no tag is ignored, so an unknown section is passed over word by word
    // until the next known tag.
    for (const Tag& tag : kTags) {
      if (token == tag.text) {
        if (!(t.*tag.reader)(in)) {
          t.valid = false;
          return in;
        }
        break;
      }
    }
  }
  // A complete record still needs a non-zero ident and at least one peak. The stream state is not
  // touched here, so a caller can tell such a record from a failed read and go on to the next.
  if (!t.valid || t.ident == 0 || t.PeakCount() == 0) t.valid = false;
  return in;
}
