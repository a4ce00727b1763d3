#include "moldriver3d/force_tables.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace moldriver3d {

namespace {

// How well a table field names a value: -1 not at all, 0 through "*", 1 exactly.
int FieldScore(std::string_view field, std::string_view value) {
  if (field == value) return 1;
  return field == "*" ? 0 : -1;
}

int PairScore(std::string_view fa, std::string_view fb, std::string_view a, std::string_view b) {
  const int sa = FieldScore(fa, a);
  const int sb = FieldScore(fb, b);
  return sa < 0 || sb < 0 ? -1 : sa + sb;
}

// Either way round.
int EitherScore(std::string_view fa, std::string_view fb, std::string_view a, std::string_view b) {
  return std::max(PairScore(fa, fb, a, b), PairScore(fa, fb, b, a));
}

template <typename Row, typename Score>
const Row* Best(const std::vector<Row>& rows, Score score) {
  const Row* best = nullptr;
  int best_score = -1;
  for (const Row& row : rows) {
    const int s = score(row);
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
  return ec == std::errc() && ptr == end;
}

bool ParseOrder(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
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
  if (!header) {
    error = path + " is empty";
    return false;
  }
  return true;
}

std::string LineError(const std::string& path, size_t row) {
  return path + ": bad number in row " + std::to_string(row + 1);
}

bool ReadBonds(const std::string& path, std::vector<BondRow>& out, std::string& error) {
  std::vector<std::vector<std::string>> rows;
  if (!ReadRows(path, "bd", 5, rows, error)) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    BondRow r{rows[i][0], rows[i][1]};
    if (!ParseOrder(rows[i][2], r.order) || !ParseNumber(rows[i][3], r.length) || !ParseNumber(rows[i][4], r.force) ||
        r.length <= 0.0 || r.force < 0.0) {
      error = LineError(path, i);
      return false;
    }
    out.push_back(std::move(r));
  }
  return true;
}

bool ReadNonBonds(const std::string& path, std::vector<NonBondRow>& out, std::string& error) {
  std::vector<std::vector<std::string>> rows;
  if (!ReadRows(path, "nb", 3, rows, error)) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    NonBondRow r{rows[i][0]};
    if (!ParseNumber(rows[i][1], r.radius) || !ParseNumber(rows[i][2], r.depth) || r.radius <= 0.0 || r.depth < 0.0) {
      error = LineError(path, i);
      return false;
    }
    out.push_back(std::move(r));
  }
  return true;
}

bool ReadAngles(const std::string& path, std::vector<AngleRow>& out, std::string& error) {
  std::vector<std::vector<std::string>> rows;
  if (!ReadRows(path, "an", 4, rows, error)) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    AngleRow r{rows[i][0], rows[i][1]};
    if (!ParseNumber(rows[i][2], r.angle) || !ParseNumber(rows[i][3], r.force) || r.angle <= 0.0 || r.angle > 180.0 ||
        r.force < 0.0) {
      error = LineError(path, i);
      return false;
    }
    out.push_back(std::move(r));
  }
  return true;
}

bool ReadTorsions(const std::string& path, std::vector<TorsionRow>& out, std::string& error) {
  std::vector<std::vector<std::string>> rows;
  if (!ReadRows(path, "to", 6, rows, error)) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    TorsionRow r{rows[i][0], rows[i][1]};
    if (!ParseOrder(rows[i][2], r.order) || !ParseNumber(rows[i][3], r.v1) || !ParseNumber(rows[i][4], r.v2) ||
        !ParseNumber(rows[i][5], r.v3)) {
      error = LineError(path, i);
      return false;
    }
    out.push_back(std::move(r));
  }
  return true;
}

}  // namespace

const BondRow* ForceTables::Bond(std::string_view a, std::string_view b, int order) const {
  return Best(bonds, [&](const BondRow& r) { return r.order == order ? EitherScore(r.a, r.b, a, b) : -1; });
}

const NonBondRow* ForceTables::NonBond(std::string_view atom) const {
  return Best(nonbonds, [&](const NonBondRow& r) { return FieldScore(r.atom, atom); });
}

const AngleRow* ForceTables::Angle(std::string_view centre, std::string_view hybridisation) const {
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
  if (!base.empty() && base.back() != '/') base += '/';
  tables = ForceTables();
  if (!ReadBonds(base + "bd.tab", tables.bonds, error)) return kNoBondTable;
  if (!ReadNonBonds(base + "nb.tab", tables.nonbonds, error)) return kNoNonBondTable;
  if (!ReadAngles(base + "an.tab", tables.angles, error)) return kNoAngleTable;
  if (!ReadTorsions(base + "to.tab", tables.torsions, error)) return kNoTorsionTable;
  return 0;
}

}  // namespace moldriver3d
