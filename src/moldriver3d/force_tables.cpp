/*
 * Reads the four tables into typed rows and finds the row that fits a query best. Reading runs in
 * two stages: the text is first split into fields with the header and field count checked, then a
 * parser for each table converts and range-checks the numbers. Lookups score every row by how
 * exactly its fields name the query, so precise rows win over wildcard ones wherever they stand in
 * the file.
 */
#include "moldriver3d/force_tables.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace moldriver3d {

namespace {

// How well a table field names a value: -1 not at all, 0 through "*", 1 exactly.
int FieldScore(std::string_view field, std::string_view value) {
  // Tested before the wildcard, so a query of "*" (a hybridisation without a name) scores 1 on a
  // "*" field and fits no named one.
  if (field == value) return 1;
  return field == "*" ? 0 : -1;
}

int PairScore(std::string_view fa, std::string_view fb, std::string_view a, std::string_view b) {
  const int sa = FieldScore(fa, a);
  const int sb = FieldScore(fb, b);
  // One failing field rules out the row. For C and FV, the row "C FV" scores 2, "C *" scores 1 and
  // "* *" scores 0.
  return sa < 0 || sb < 0 ? -1 : sa + sb;
}

// Either way round.
int EitherScore(std::string_view fa, std::string_view fb, std::string_view a, std::string_view b) {
  // A row "C FV" asked for as FV, C fails in the first order but scores 2 in the second.
  return std::max(PairScore(fa, fb, a, b), PairScore(fa, fb, b, a));
}

template <typename Row, typename Score>
const Row* Best(const std::vector<Row>& rows, Score score) {
  const Row* best = nullptr;
  int best_score = -1;
  for (const Row& row : rows) {
    const int s = score(row);
    // Strictly greater keeps the first of equal rows, and starting from -1 keeps out rows that do
    // not fit. The pointer returned goes into the vector, so it holds only while the table is
    // unchanged.
    if (s > best_score) {
      best = &row;
      best_score = s;
    }
  }
  return best;
}

bool ParseNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole field must be used up: "1.5x" is refused rather than read as 1.5.
  return ec == std::errc() && ptr == end;
}

bool ParseOrder(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // "1.5" fails because reading stops at the point, "4" because of the range.
  return ec == std::errc() && ptr == end && value >= 1 && value <= 3;
}

// The fields of the table's rows, the header checked; false with the reason.
bool ReadRows(const std::string& path, const char* kind, size_t fields, std::vector<std::vector<std::string>>& rows,
              std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + " cannot be opened";
    return false;
  }
  std::string line;
  bool header = false;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    // Skipped lines are still counted, so the number in an error is the line in the file. A '#'
    // after the first field is ordinary text and counts as a field.
    if (row.empty() || row[0][0] == '#') continue;
    if (!header) {
      if (row.size() != 3 || row[0] != "karven-forcefield" || row[1] != kind || row[2] != "1") {
        error = path + " is not a " + kind + " table of format 1";
        return false;
      }
      header = true;
      continue;
    }
    if (row.size() != fields) {
      error = path + " line " + std::to_string(number) + ": " + std::to_string(fields) + " fields expected";
      return false;
    }
    rows.push_back(std::move(row));
  }
  // Also reached when the file holds only blank and comment lines. A header without rows passes
  // and gives an empty table, whose lookups return null.
  if (!header) {
    error = path + " is empty";
    return false;
  }
  return true;
}

// The rows of one table, each parsed into a Row by `parse`; false with the reason.
template <typename Row, typename Parse>
bool ReadTable(const std::string& path, const char* kind, size_t fields, std::vector<Row>& out, std::string& error,
               Parse parse) {
  std::vector<std::vector<std::string>> rows;
  if (!ReadRows(path, kind, fields, rows, error)) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    Row r;
    if (!parse(rows[i], r)) {
      // Counts data rows only: row 1 is the first after the header, whatever comments lie between.
      error = path + ": bad number in row " + std::to_string(i + 1);
      return false;
    }
    out.push_back(std::move(r));
  }
  return true;
}

using Fields = std::vector<std::string>;

bool ParseBond(const Fields& f, BondRow& r) {
  r.a = f[0];
  r.b = f[1];
  // The ranges are tested last, once the numbers have been read. A force of zero is allowed, a
  // length of zero is not.
  return ParseOrder(f[2], r.order) && ParseNumber(f[3], r.length) && ParseNumber(f[4], r.force) && r.length > 0.0 &&
         r.force >= 0.0;
}

bool ParseNonBond(const Fields& f, NonBondRow& r) {
  r.atom = f[0];
  return ParseNumber(f[1], r.radius) && ParseNumber(f[2], r.depth) && r.radius > 0.0 && r.depth >= 0.0;
}

bool ParseAngle(const Fields& f, AngleRow& r) {
  r.centre = f[0];
  r.hybridisation = f[1];
  // 180 is included, for linear centres.
  return ParseNumber(f[2], r.angle) && ParseNumber(f[3], r.force) && r.angle > 0.0 && r.angle <= 180.0 &&
         r.force >= 0.0;
}

bool ParseTorsion(const Fields& f, TorsionRow& r) {
  r.j = f[0];
  r.k = f[1];
  // V1 to V3 may have either sign, so no range is tested.
  return ParseOrder(f[2], r.order) && ParseNumber(f[3], r.v1) && ParseNumber(f[4], r.v2) && ParseNumber(f[5], r.v3);
}

}  // namespace

const BondRow* ForceTables::Bond(std::string_view a, std::string_view b, int order) const {
  // The order must match exactly; no wildcard stands in for it.
  return Best(bonds, [&](const BondRow& r) { return r.order == order ? EitherScore(r.a, r.b, a, b) : -1; });
}

const NonBondRow* ForceTables::NonBond(std::string_view atom) const {
  return Best(nonbonds, [&](const NonBondRow& r) { return FieldScore(r.atom, atom); });
}

const AngleRow* ForceTables::Angle(std::string_view centre, std::string_view hybridisation) const {
  // Not tried the other way round, since the two fields name different things.
  return Best(angles, [&](const AngleRow& r) { return PairScore(r.centre, r.hybridisation, centre, hybridisation); });
}

const TorsionRow* ForceTables::Torsion(std::string_view j, std::string_view k, int order) const {
  return Best(torsions, [&](const TorsionRow& r) { return r.order == order ? EitherScore(r.j, r.k, j, k) : -1; });
}

int ReadForceTables(const std::string& folder, ForceTables& tables, std::string& error) {
  std::string base = folder;
  for (char& c : base) {
    if (c == '\\') c = '/';
  }
  // An empty folder stays empty, so the names are relative to the current directory; adding '/'
  // would point to the root.
  if (!base.empty() && base.back() != '/') base += '/';
  // Rows are appended while reading, so those of an earlier read must go first.
  tables = ForceTables();
  // The first failure ends the reading, leaving the later tables empty and the failed one possibly
  // with the rows before the bad one.
  if (!ReadTable(base + "bd.tab", "bd", 5, tables.bonds, error, ParseBond)) return kNoBondTable;
  if (!ReadTable(base + "nb.tab", "nb", 3, tables.nonbonds, error, ParseNonBond)) return kNoNonBondTable;
  if (!ReadTable(base + "an.tab", "an", 4, tables.angles, error, ParseAngle)) return kNoAngleTable;
  if (!ReadTable(base + "to.tab", "to", 6, tables.torsions, error, ParseTorsion)) return kNoTorsionTable;
  return 0;
}

}  // namespace moldriver3d
