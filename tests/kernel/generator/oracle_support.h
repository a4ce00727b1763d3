// The RDKit answers for the restriction modules (data/oracle/<formula>.sdf,
// written by tools/fixtures/gen_restriction_oracle.py): every isomer of a
// formula with its bonds, signal classes, automorphism-group order,
// hybridisations and sub-formula occurrences. Structures are identified
// across runs by a canonical key made with CAN_NUM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/files/molfile.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/input/default_record.h"
#include "kernel/input/inputfile40.h"
#include "kernel/molecule/molecule.h"
#include "kernel/symmetry/can_num.h"

namespace oracle {

struct Bond {
  std::string first, second;  // elements, sorted
  int order = 0;
  bool ring = false;
};

struct Atom {
  std::string element;
  int hydrogens = 0;
  std::string pattern;  // bond orders, hydrogens as 1, descending
};

struct Isomer {
  std::string key;
  std::vector<Bond> bonds;
  std::map<std::string, int> signals;
  uint64_t autOrder = 0;
  std::vector<Atom> atoms;
  std::map<std::string, int64_t> subf;
};

inline std::string Path(const std::string& formula) {
  return std::string(KARVEN_TEST_DATA) + "/oracle/" + formula + ".sdf";
}

// The canonical key of the heavy-atom graph: names, hydrogens and the
// multiplicities of the canonically renumbered copy.
inline std::string CanonKey(const MOLECULE& mol) {
  MOLECULE copy = mol;
  CAN_NUM can;
  can.RunDefault(&copy, false);
  MOLECULE canon;
  EXPECT_TRUE(can.GetCanonMol(&canon));
  const int n = canon.HeavyAtoms();
  std::vector<std::vector<int>> m(static_cast<std::size_t>(n) + 1, std::vector<int>(static_cast<std::size_t>(n) + 1));
  for (int a = 1; a <= n; ++a)
    for (int k = 1; k <= canon.nb.X2Used(KPOS, a); ++k) {
      const int b = canon.nb(KPOS, a, k);
      if (b < 1 || b > n) continue;
      m[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = canon.mult(KPOS, a, k);
      m[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = canon.mult(KPOS, a, k);
    }
  std::string key;
  for (int a = 1; a <= n; ++a) {
    key += canon.atom_names(KPOS, a).Text();
    key += std::to_string(canon.hanz(KPOS, a)) + ":";
    for (int b = a + 1; b <= n; ++b) key += static_cast<char>('0' + m[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]);
    key += '|';
  }
  return key;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// Every isomer of the formula, in file order.
inline std::vector<Isomer> Load(const std::string& formula) {
  const std::string path = Path(formula);
  std::vector<Isomer> isomers;
  VEK_1D<int32_t> offsets;
  const int count = IndexSDFile(path.c_str(), offsets);
  EXPECT_GT(count, 0) << path;
  std::ifstream in(path, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  for (int r = 1; r <= count; ++r) {
    Isomer iso;
    MOLECULE mol;
    EXPECT_TRUE(ReadMolfile(mol, path.c_str(), offsets(KPOS, r))) << path << " record " << r;
    iso.key = CanonKey(mol);
    const std::string record = text.substr(static_cast<std::size_t>(offsets(KPOS, r)),
                                           static_cast<std::size_t>(offsets(KPOS, r + 1) - offsets(KPOS, r)));
    std::map<std::string, std::string> items;
    std::size_t pos = 0;
    while ((pos = record.find(">  <", pos)) != std::string::npos) {
      const std::size_t close = record.find('>', pos + 4);
      const std::string name = record.substr(pos + 4, close - pos - 4);
      const std::size_t start = record.find('\n', close) + 1;
      std::size_t end = record.find("\n\n", start);
      if (end == std::string::npos) end = record.size();
      items[name] = record.substr(start, end - start);
      pos = end;
    }
    for (const std::string& line : Lines(items["BONDS"])) {
      std::istringstream l(line);
      Bond b;
      int ring = 0;
      l >> b.first >> b.second >> b.order >> ring;
      b.ring = ring != 0;
      iso.bonds.push_back(b);
    }
    for (const std::string& line : Lines(items["SIGNALS"])) {
      std::istringstream l(line);
      std::string e;
      int c = 0;
      l >> e >> c;
      iso.signals[e] = c;
    }
    iso.autOrder = std::stoull(items["AUTORDER"]);
    for (const std::string& line : Lines(items["HYB"])) {
      std::istringstream l(line);
      Atom a;
      l >> a.element >> a.hydrogens >> a.pattern;
      iso.atoms.push_back(a);
    }
    for (const std::string& line : Lines(items["SUBF"])) {
      std::istringstream l(line);
      std::string name;
      int64_t c = 0;
      l >> name >> c;
      iso.subf[name] = c;
    }
    isomers.push_back(iso);
  }
  return isomers;
}

// Keys of the structures a run accepts (generation mode).
inline std::multiset<std::string> RunKeys(const INPUTFILE40& record, bool* initOk = nullptr) {
  auto driver = std::make_unique<GEN_DRIVER>();
  std::multiset<std::string> keys;
  const bool init = driver->Init(record, true, nullptr);
  if (initOk) *initOk = init;
  while (driver->Next())
    if (!driver->interim) keys.insert(CanonKey(driver->core.molecule));
  EXPECT_TRUE(driver->ok);
  return keys;
}

// The 1-based record numbers of the SD file that a filter run accepts.
inline std::vector<int> FilterRecords(const INPUTFILE40& record, const std::string& sdPath) {
  auto driver = std::make_unique<GEN_DRIVER>();
  std::vector<int> accepted;
  EXPECT_TRUE(driver->Init(record, true, sdPath.c_str()));
  while (driver->Next())
    if (!driver->interim) accepted.push_back(driver->sd_pos - 1);
  EXPECT_TRUE(driver->ok);
  return accepted;
}

// The keys of the isomers that satisfy `keep`.
inline std::multiset<std::string> Keys(const std::vector<Isomer>& isomers, const std::function<bool(const Isomer&)>& keep) {
  std::multiset<std::string> keys;
  for (const Isomer& i : isomers)
    if (keep(i)) keys.insert(i.key);
  return keys;
}

inline std::vector<int> Records(const std::vector<Isomer>& isomers, const std::function<bool(const Isomer&)>& keep) {
  std::vector<int> out;
  for (std::size_t r = 0; r < isomers.size(); ++r)
    if (keep(isomers[r])) out.push_back(static_cast<int>(r) + 1);
  return out;
}

// A run over a range of formulas: the keys of its structures, and how many
// concrete formulas (atom assignments) it began and let through the
// restrictions' formula tests.
struct RangeRun {
  bool init = false;
  std::multiset<std::string> keys;
  int32_t formulas = 0;
  int32_t passed = 0;
};

inline RangeRun RunRange(const INPUTFILE40& record) {
  auto driver = std::make_unique<GEN_DRIVER>();
  RangeRun r;
  r.init = driver->Init(record, true, nullptr);
  while (driver->Next())
    if (!driver->interim) r.keys.insert(CanonKey(driver->core.molecule));
  EXPECT_TRUE(driver->ok);
  r.formulas = driver->formulas;
  r.passed = driver->formula_tests_passed;
  return r;
}

// Lets `element` of a record made from a formula run from `least` atoms up
// to the formula's count.
inline void FromLeast(INPUTFILE40& record, const std::string& element, int least) {
  for (int i = 1; i <= record.atomnamen.x1_used; ++i) {
    if (!(record.atomnamen(KPOS, i) == element.c_str())) continue;
    record.atom_min_anz(KPOS, i) = static_cast<int16_t>(least);
    record.atomtyp_min(KPOS, i, 1) = static_cast<int16_t>(least);
    return;
  }
  ADD_FAILURE() << element << " is not in the record";
}

// A range of formulas of which only `meeting` can hold the restriction that
// `restrict` adds: the range run keeps the oracle's structures of `meeting`
// (those `keep` admits), and lets through the formula tests exactly what a
// run of `meeting` alone lets through, so every other formula of the range
// was skipped before any structure was built.
inline void ExpectOnlyTheMeetingFormula(const std::string& meeting, const std::string& element, int least,
                                        const std::function<void(INPUTFILE40&)>& restrict,
                                        const std::function<bool(const Isomer&)>& keep, const std::string& what) {
  SCOPED_TRACE(meeting + ", " + element + " from " + std::to_string(least) + ": " + what);
  const std::vector<Isomer> isomers = Load(meeting);
  ASSERT_FALSE(isomers.empty());
  std::unique_ptr<INPUTFILE40> range = std::make_unique<INPUTFILE40>(), alone = std::make_unique<INPUTFILE40>();
  std::string error;
  ASSERT_TRUE(DefaultRecord(meeting, *range, error)) << error;
  ASSERT_TRUE(DefaultRecord(meeting, *alone, error)) << error;
  FromLeast(*range, element, least);
  restrict(*range);
  restrict(*alone);
  const RangeRun wide = RunRange(*range), one = RunRange(*alone);
  ASSERT_TRUE(wide.init);
  ASSERT_TRUE(one.init);
  const std::multiset<std::string> expected = Keys(isomers, keep);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(wide.keys, expected);
  EXPECT_EQ(one.keys, expected);
  EXPECT_GT(wide.formulas, one.formulas);
  EXPECT_GT(one.passed, 0);
  EXPECT_EQ(wide.passed, one.passed);
}

}  // namespace oracle
