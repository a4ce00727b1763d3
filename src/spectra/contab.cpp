/*
 * Copies, writes and reads a table of atoms with their neighbours and bond multiplicities. Each
 * atom has its number and seven columns, then a neighbour count, the neighbours and their
 * multiplicities. The atom count is not part of this text: atomCount must be set before reading,
 * since it sizes the columns and bounds the neighbour numbers. A failed read is logged to
 * "tra.err" and clears `valid`, which the writer and the assignment test before using the data.
 */
#include "spectra/contab.h"

#include <istream>
#include <ostream>
#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/run_folder.h"
#include "spectra/text_format.h"

using spectra_text::AppendRight;
using spectra_text::Decimal;

ConTab::ConTab(const ConTab& other) { *this = other; }

ConTab& ConTab::operator=(const ConTab& other) {
  if (&other == this) return *this;
  valid = other.valid;
  // The columns keep their old contents here; with atomCount at 0 and `valid` off they no longer
  // count.
  if (!other.valid) {
    atomCount = 0;
    return *this;
  }
  atomCount = other.atomCount;
  column1 = other.column1;
  atomMass = other.atomMass;
  column3 = other.column3;
  column4 = other.column4;
  x = other.x;
  y = other.y;
  column7 = other.column7;
  neighbours = other.neighbours;
  multiplicities = other.multiplicities;
  // A column that could not get its storage reports it through `ok`. atomCount already has the
  // source's value by then, so `valid` alone tells that the copy failed.
  if (!column1.ok || !atomMass.ok || !column3.ok || !column4.ok || !x.ok || !y.ok || !column7.ok || !neighbours.ok ||
      !multiplicities.ok)
    valid = false;
  return *this;
}

namespace {

// The line feed at the end closes the log entry, so LogError and LogValue add none.
std::string Position(std::string_view file, int line) {
  std::string text(1, '(');
  text.append(kernel::SourceFileName(file));
  text.append(", line:");
  text.append(std::to_string(line));
  text.append(")\n");
  return text;
}

}  // namespace

// KPOS in a call supplies both the file and the line, so calls show one argument fewer than the
// declaration.
void ConTab::LogError(std::string_view file, int line, std::string_view message) {
  AppendToLog(kernel::RunPath("tra.err"), std::string(message) + " " + Position(file, line));
}

// The value comes first: a multiplicity of 0 is logged as "0 >>bondmultiplicity:<<" and the
// position.
void ConTab::LogValue(std::string_view file, int line, std::string_view message, std::string_view value) {
  AppendToLog(kernel::RunPath("tra.err"), std::string(value) + " >>" + std::string(message) + "<< " + Position(file, line));
}

std::ostream& operator<<(std::ostream& out, ConTab& t) {
  if (!t.valid) {
    ConTab::LogError(KPOS, "in ostream<<ConTab&: bad contab");
    // The stream state is not touched, so a caller cannot tell from it that nothing was written.
    return out;
  }
  std::string text;
  for (int a = 1; a <= static_cast<int>(t.atomCount); ++a) {
    AppendRight(text, Decimal(a), 4, true);
    AppendRight(text, Decimal(t.column1(KPOS, a)), 4);
    AppendRight(text, Decimal(t.atomMass(KPOS, a)), 4);
    AppendRight(text, Decimal(t.column3(KPOS, a)), 4);
    AppendRight(text, Decimal(t.column4(KPOS, a)), 3);
    AppendRight(text, Decimal(t.x(KPOS, a)), 6);
    AppendRight(text, Decimal(t.y(KPOS, a)), 6);
    AppendRight(text, Decimal(t.column7(KPOS, a)), 6);
    text.push_back('\n');
    // The neighbour count governs both lists, so each row of multiplicities must be as long as its
    // row of neighbours.
    const int k = t.neighbours.X2Used(KPOS, a);
    AppendRight(text, Decimal(k), 3, true);
    for (int j = 1; j <= k; ++j) AppendRight(text, Decimal(t.neighbours(KPOS, a, j)), 3);
    for (int j = 1; j <= k; ++j) AppendRight(text, Decimal(t.multiplicities(KPOS, a, j)), 2);
    text.push_back('\n');
  }
  out << text;
  return out;
}

namespace {

// Grows a column to exactly n entries; false, with the table invalid, when storage runs out.
template <class T>
bool Size(VEK_1D<T>& v, int n) {
  if (v.x1_dim > n) v.FREE();
  v.ReAlloc(KPOS, n);
  if (!v.ok) return false;
  // The entries count as used before they hold file data; ReadTable fills them row by row
  // afterwards.
  v.x1_used = n;
  return true;
}

// Returns false so that a failing step can log, invalidate the table and leave in one statement.
bool FailContab(ConTab& t, std::string_view message) {
  ConTab::LogError(KPOS, message);
  t.valid = false;
  return false;
}

bool ReadTable(std::istream& in, ConTab& t) {
  t.valid = true;
  if (t.atomCount == 0) return FailContab(t, "empty contab");
  // Tested before the cast to int and before any storage is requested.
  if (t.atomCount > ConTab::kMaxAtoms) return FailContab(t, "read error");
  const int n = static_cast<int>(t.atomCount);
  if (!Size(t.column1, n) || !Size(t.atomMass, n) || !Size(t.column3, n) || !Size(t.column4, n) ||
      !Size(t.x, n) || !Size(t.y, n) || !Size(t.column7, n))
    return FailContab(t, "out of memory");
  // Rows keep no storage beyond what a new table needs: start from empty tables.
  t.neighbours = VEK_2D<uint32_t>();
  t.multiplicities = VEK_2D<uint32_t>();
  // This sets up the rows; each row gets its own length below, once its neighbour count is known.
  t.neighbours.ReAlloc(KPOS, n);
  t.multiplicities.ReAlloc(KPOS, n);
  if (!t.neighbours.ok || !t.multiplicities.ok) return FailContab(t, "out of memory");
  t.neighbours.X1Used() = n;
  t.multiplicities.X1Used() = n;

  using spectra_text::ReadI32;
  using spectra_text::ReadU32;
  for (int a = 1; a <= n; ++a) {
    // The atom number in the file is read to get past it and not used: an atom's index is its
    // position in the table.
    uint32_t number = 0, k = 0;
    const bool read = ReadU32(in, number) && ReadU32(in, t.column1(KPOS, a)) && ReadU32(in, t.atomMass(KPOS, a)) &&
                      ReadU32(in, t.column3(KPOS, a)) && ReadI32(in, t.column4(KPOS, a)) &&
                      ReadU32(in, t.x(KPOS, a)) && ReadU32(in, t.y(KPOS, a)) && ReadU32(in, t.column7(KPOS, a)) &&
                      ReadU32(in, k);
    if (!read || in.fail()) return FailContab(t, "read error");
    // Each entry needs at least two characters of data; a larger count is a broken header of the row.
    if (k > ConTab::kMaxAtoms) return FailContab(t, "read error");
    const int kk = static_cast<int>(k);
    // A count of 0 is accepted: both rows stay empty and the two loops below do not run.
    t.neighbours.ReAlloc(KPOS, a, kk);
    t.multiplicities.ReAlloc(KPOS, a, kk);
    if (!t.neighbours.ok || !t.multiplicities.ok) return FailContab(t, "out of memory");
    t.neighbours.X2Used(KPOS, a) = kk;
    t.multiplicities.X2Used(KPOS, a) = kk;
    for (int j = 1; j <= kk; ++j) {
      uint32_t b = 0;
      if (!ReadU32(in, b)) return FailContab(t, "read error");
      // Comparing with atomCount, not with the rows read so far, lets an atom name a neighbour
      // that comes later. Later use as a 1-based index depends on this range.
      if (b == 0 || b > t.atomCount) return FailContab(t, "logical error while reading contab");
      t.neighbours(KPOS, a, j) = b;
    }
    // The multiplicities follow the complete neighbour list and match it by position: "2 3 5 1 2"
    // means neighbours 3 and 5 with multiplicities 1 and 2.
    for (int j = 1; j <= kk; ++j) {
      uint32_t m = 0;
      if (!ReadU32(in, m)) return FailContab(t, "read error");
      if (m == 0) {
        ConTab::LogValue(KPOS, "bondmultiplicity:", Decimal(m));
        t.valid = false;
        return false;
      }
      t.multiplicities(KPOS, a, j) = m;
    }
    if (in.fail()) return FailContab(t, "read error");
  }
  return true;
}

}  // namespace

std::istream& operator>>(std::istream& in, ConTab& t) {
  spectra_text::ClassicLocale classic(in);
  // The result can be dropped because t.valid carries it. A bad neighbour number or multiplicity
  // leaves the stream itself good, so callers must test t.valid.
  ReadTable(in, t);
  return in;
}
