/*
 * Flattens a placed record into a coordinate list, measures distances and angles in that list, and
 * edits force-field tables on disk. Points3D fixes the point order, three doubles per point, which
 * Distance and Angle index into and AttachedIndex reproduces for hydrogens and free valences.
 * DropRows needs a folder that already holds the table, as CopyTables leaves it, because it fails
 * the test when no row matches.
 */
#include "placement_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace moldriver3d_test {

std::string InstalledTables() { return KARVEN_FORCEFIELD_TABLES "/"; }

std::vector<double> Points3D(const Molecule& m) {
  std::vector<double> out;
  const int heavy = static_cast<int>(m.atomC());
  const int n = heavy + static_cast<int>(m.hydrogenC() + m.freeValC());
  // HFV3D counts from 0 again after the heavy atoms. In ethane (2 heavy atoms, 6 hydrogens) point
  // 2 is HFV3D(0), and its x is out[6].
  for (int p = 0; p < n; ++p) {
    const AtomXYZ& q = p < heavy ? m.atom3D(p) : m.HFV3D(p - heavy);
    out.insert(out.end(), {q.x, q.y, q.z});
  }
  return out;
}

double Distance(const std::vector<double>& xyz, int a, int b) {
  const size_t i = 3 * static_cast<size_t>(a);
  const size_t j = 3 * static_cast<size_t>(b);
  return std::sqrt(std::pow(xyz[i] - xyz[j], 2) + std::pow(xyz[i + 1] - xyz[j + 1], 2) +
                   std::pow(xyz[i + 2] - xyz[j + 2], 2));
}

double Angle(const std::vector<double>& xyz, int a, int b, int c) {
  double u[3];
  double v[3];
  for (size_t d = 0; d < 3; ++d) {
    u[d] = xyz[3 * static_cast<size_t>(a) + d] - xyz[3 * static_cast<size_t>(b) + d];
    v[d] = xyz[3 * static_cast<size_t>(c) + d] - xyz[3 * static_cast<size_t>(b) + d];
  }
  const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  const double nu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double nv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return std::acos(dot / (nu * nv)) * 180.0 / M_PI;
}

int AttachedIndex(const Molecule& m, int i, int k) {
  int index = static_cast<int>(m.atomC());
  // Skips the points of all earlier heavy atoms: for ethane's second carbon, k = 0 gives 2 + 3 + 0
  // = 5.
  for (int a = 0; a < i; ++a) index += m.atom(a).h + m.atom(a).fv;
  return index + k;
}

void CopyTables(const std::filesystem::path& folder) {
  for (const char* name : {"bd.tab", "nb.tab", "an.tab", "to.tab"}) {
    std::filesystem::copy_file(std::filesystem::path(InstalledTables()) / name, folder / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

void DropRows(const std::filesystem::path& folder, const std::string& table, const std::string& fields) {
  std::ifstream in(folder / table);
  std::ostringstream kept;
  int dropped = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string normal;
    for (std::string w; words >> w;) normal += (normal.empty() ? "" : " ") + w;
    // The row has been rejoined with single blanks, so its column spacing does not matter. The
    // blank after `fields` makes the match end on a whole word: "1 2" does not drop a row starting
    // "1 25".
    if (normal.rfind(fields + " ", 0) == 0) {
      ++dropped;
      continue;
    }
    kept << line << '\n';
  }
  in.close();
  // A failure returns from this function before the table is rewritten, but the calling test runs
  // on.
  ASSERT_GT(dropped, 0) << "no row " << fields << " in " << table;
  std::ofstream(folder / table, std::ios::trunc) << kept.str();
}

void AppendRow(const std::filesystem::path& folder, const std::string& table, const std::string& row) {
  std::ofstream(folder / table, std::ios::app) << row << '\n';
}

}  // namespace moldriver3d_test
