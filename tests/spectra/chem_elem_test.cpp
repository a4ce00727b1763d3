/*
 * Covers single element records and the ordered set that holds them. Records are built field by
 * field with the helpers, or read from text in the block layout, and then inserted, searched,
 * normalised, written and read back. The writer uses the same blocks the reader takes, so several
 * tests compare a record before and after such a round trip. A record carries its own validity,
 * and the set turns away one that is not valid. Refusals show up as lines in the warning or error
 * log.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/chem_elem.h"

namespace {

using paths_testing::PathsTest;

class ChemElemTest : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "elem"));
    ms_paths.continue_fl = true;
  }
};

struct State {
  unsigned bonds, lonePairs, unpaired;
  int charge;
};

// Fills the fields directly, without the reader. The record's arrays count from 1, iso and states
// from 0, and ReAlloc must come before the first write. Number 6 and group 14 are the same for
// every symbol, so they need not fit the element.
ChElemInfo ElementInfo(const char* sym, unsigned valence, std::vector<std::pair<double, double>> iso,
                   std::vector<State> states) {
  ChElemInfo e;
  e.number = 6;
  e.symbol = sym;
  e.name = sym;
  e.valence = valence;
  e.group = 14;
  const int n = static_cast<int>(iso.size()), k = static_cast<int>(states.size());
  e.isoMass.ReAlloc(KPOS, n);
  e.isoAbund.ReAlloc(KPOS, n);
  for (int i = 1; i <= n; ++i) {
    e.isoMass(KPOS, i) = iso[static_cast<std::size_t>(i - 1)].first;
    e.isoAbund(KPOS, i) = iso[static_cast<std::size_t>(i - 1)].second;
  }
  e.isoMass.x1_used = e.isoAbund.x1_used = n;
  for (auto* v : {&e.stateBonds, &e.stateLonePairs, &e.stateUnpaired}) v->ReAlloc(KPOS, k);
  e.stateCharge.ReAlloc(KPOS, k);
  for (int i = 1; i <= k; ++i) {
    const State& s = states[static_cast<std::size_t>(i - 1)];
    e.stateBonds(KPOS, i) = s.bonds;
    e.stateLonePairs(KPOS, i) = s.lonePairs;
    e.stateUnpaired(KPOS, i) = s.unpaired;
    e.stateCharge(KPOS, i) = s.charge;
  }
  e.stateBonds.x1_used = e.stateLonePairs.x1_used = e.stateUnpaired.x1_used = e.stateCharge.x1_used = k;
  // Comes last because it judges the finished record; a set refuses one that is not valid.
  e.CheckValid();
  return e;
}

ChElemInfo Simple(const char* sym) { return ElementInfo(sym, 1, {{10.0, 1.0}}, {{1, 0, 0, 0}}); }

std::vector<std::string> Symbols(ChElemSet& s) {
  std::vector<std::string> out;
  for (s.first(); !s.atEnd();) out.emplace_back(s.next()->symbol.Text());
  return out;
}

// Puts the fields into one string, so a failed comparison shows the difference. writeLimits is
// left out; the round-trip test checks it on its own.
std::string Describe(const ChElemInfo& e) {
  std::ostringstream s;
  s << e.valid << ' ' << e.number << " [" << e.symbol.Text() << "] [" << e.name.Text() << "] " << int(e.red) << ','
    << int(e.green) << ',' << int(e.blue) << " g" << e.group << " v" << e.valence << " lim " << e.minCount << ".."
    << e.maxCount << " iso";
  s.precision(12);
  for (int i = 1; i <= e.IsotopeCount(); ++i) s << ' ' << e.isoMass(KPOS, i) << '/' << e.isoAbund(KPOS, i);
  s << " states";
  for (int i = 1; i <= e.StateCount(); ++i)
    s << " (" << e.stateBonds(KPOS, i) << ',' << e.stateLonePairs(KPOS, i) << ',' << e.stateUnpaired(KPOS, i) << ','
      << e.stateCharge(KPOS, i) << ')';
  return s.str();
}

TEST_F(ChemElemTest, InsertKeepsHillOrder) {
  struct Case {
    std::vector<const char*> in;
    std::vector<std::string> out;
  };
  // Carbon leads, then hydrogen, then the rest by symbol. Z (0x5A) sorts before a (0x61), and the
  // byte 0xC3 must come last, although as a signed char it would be negative and come first.
  const std::vector<Case> cases = {
      {{"Cl", "H", "Br", "C", "Co"}, {"C", "H", "Br", "Cl", "Co"}},
      {{"Zn", "H", "Ag", "Ca", "C"}, {"C", "H", "Ag", "Ca", "Zn"}},
      {{"N", "O", "B"}, {"B", "N", "O"}},
      {{"Hg", "H", "He"}, {"H", "He", "Hg"}},
      {{"a", "Z", "\xc3"}, {"Z", "a", "\xc3"}},  // bytes compare unsigned
  };
  for (const auto& c : cases) {
    ChElemSet s;
    for (const char* sym : c.in) s.insert(Simple(sym));
    EXPECT_EQ(Symbols(s), c.out);
    EXPECT_EQ(s.count(), c.out.size());
    EXPECT_TRUE(s.IsValid());
  }
  EXPECT_FALSE(ms_paths.HasWarningLog());
}

TEST_F(ChemElemTest, SetRefusesBadAndRepeatedElements) {
  ChElemSet s;
  // A new set is invalid until something is put in, yet one emptied again by remove stays valid,
  // as the last line shows.
  EXPECT_FALSE(s.IsValid());
  s.insert(Simple("C"));
  // A repeated symbol, an unset record and the removal of an absent element each leave a warning
  // and the count at 1.
  s.insert(Simple("C"));
  ChElemInfo bad;
  s.insert(bad);
  s.remove(Simple("N"));
  EXPECT_EQ(s.count(), 1u);
  const std::string log = WarningLog();
  EXPECT_NE(log.find("Element already exists("), std::string::npos);
  EXPECT_NE(log.find("Bad chemical element info("), std::string::npos);
  EXPECT_NE(log.find("Element doesn't exist("), std::string::npos);
  s.remove(Simple("C"));
  EXPECT_EQ(s.count(), 0u);
  EXPECT_TRUE(s.IsValid());
}

TEST_F(ChemElemTest, FindFallsBackToTheFirstElement) {
  ChElemSet s;
  // Null comes back for an empty set. Otherwise a miss returns the first element, here H although
  // O went in first, so a caller must ask contains or compare the symbol to tell a miss from a
  // hit.
  EXPECT_EQ(s.find("C"), nullptr);
  EXPECT_NE(ErrorLog().find("that no listelem"), std::string::npos);
  s.insert(Simple("O")).insert(Simple("H"));
  ChElemInfo* o = s.find("O");
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->symbol.Text(), "O");
  ChElemInfo* miss = s.find("Xe");
  ASSERT_NE(miss, nullptr);
  EXPECT_STREQ(miss->symbol.Text(), "H");
  EXPECT_NE(ErrorLog().find("Required element not found("), std::string::npos);
  EXPECT_TRUE(s.contains("O"));
  EXPECT_FALSE(s.contains("o"));
}

TEST_F(ChemElemTest, IsotopeQueriesRoundToWholeMasses) {
  ChElemInfo br = ElementInfo("Br", 1, {{78.918, 50.69}, {80.916, 49.31}}, {{1, 3, 0, 0}});
  EXPECT_EQ(br.AbundanceAt(80), 0.0);
  EXPECT_EQ(br.AbundanceAt(79), 50.69);
  EXPECT_EQ(br.AbundanceAt(81), 49.31);
  EXPECT_EQ(br.LightestMass(), 79u);
  EXPECT_EQ(br.HeaviestMass(), 81u);
  EXPECT_EQ(br.MainMass(), 79u);
  EXPECT_EQ(br.MainExactMass(), 78.918);
  // (m - 0.5, m + 0.5]: 12.5 belongs to 12, not 13.
  ChElemInfo edge = ElementInfo("X", 1, {{12.5, 2.0}, {13.4, 1.0}, {11.51, 4.0}}, {{1, 0, 0, 0}});
  EXPECT_EQ(edge.AbundanceAt(12), 6.0);
  EXPECT_EQ(edge.AbundanceAt(13), 1.0);
  // Scales the stored values in place: the largest, 4, becomes 100, so 2 becomes 50 and 1 becomes
  // 25.
  edge.NormAbundMax();
  EXPECT_DOUBLE_EQ(edge.isoAbund(KPOS, 3), 100.0);
  EXPECT_DOUBLE_EQ(edge.isoAbund(KPOS, 1), 50.0);
  // Works on the values just scaled: 100 + 50 + 25 = 175, so the 25 becomes 25 * 100 / 175 = 100 /
  // 7.
  edge.NormAbundSum();
  EXPECT_DOUBLE_EQ(edge.isoAbund(KPOS, 1) + edge.isoAbund(KPOS, 2) + edge.isoAbund(KPOS, 3), 100.0);
  EXPECT_DOUBLE_EQ(edge.isoAbund(KPOS, 2), 100.0 / 7.0);
  // Equal largest abundances: the first isotope is the main one.
  ChElemInfo tie = ElementInfo("Y", 1, {{20.0, 5.0}, {19.0, 5.0}}, {{1, 0, 0, 0}});
  EXPECT_EQ(tie.MainMass(), 20u);
}

TEST_F(ChemElemTest, RecordIsWrittenInItsBlockLayout) {
  // Two isotopes with two values each are headed 2 and 4, two states 2 and 8, and the name 1 and
  // its length, 11. No limits block appears, as the limits are still 0 to 255.
  ChElemInfo c = ElementInfo("C", 4, {{12.0, 98.93}, {13.003355, 1.07}}, {{4, 0, 0, 0}, {3, 0, 0, -1}});
  c.name = "carbon atom";
  c.red = c.green = c.blue = 64;
  std::ostringstream out;
  out << c;
  EXPECT_EQ(out.str(),
            "/E_SYM     1    1\n C\n/E_NAM     1   11\n carbon atom\n/E_NUM     1    1\n   6\n"
            "/E_COL     1    3\n  64  64  64\n/E_ISO     2    4\n  12.000000  98.930\n  13.003355   1.070\n"
            "/E_GRP     1    1\n  14\n/E_VAL     1    1\n   4\n/E_STAT    2    8\n   4   0   0   0\n"
            "   3   0   0  -1\n/E_END     0    0\n");
}

TEST_F(ChemElemTest, RecordsReadBackEqual) {
  ChElemInfo c = ElementInfo("C", 4, {{12.0, 98.93}, {13.003355, 1.07}}, {{4, 0, 0, 0}, {3, 0, 0, -1}});
  c.name = "carbon, the black one";
  c.red = 255;
  c.green = 1;
  c.blue = 7;
  ChElemInfo n = ElementInfo("N", 3, {{14.003074, 99.632}, {15.000109, 0.368}}, {{3, 1, 0, 0}, {4, 0, 0, 1}});
  n.minCount = 1;
  n.maxCount = 20;
  for (ChElemInfo* e : {&c, &n}) {
    std::ostringstream out;
    out << *e;
    const bool limits = out.str().find("/E_LIM") != std::string::npos;
    EXPECT_EQ(limits, e == &n) << "only limits other than 0..255 are written";
    for (bool crlf : {false, true}) {
      std::string text = out.str();
      // Turns each line end into CR LF. The insertion moves the newline to p + 1, so the search
      // goes on at p + 2; from p + 1 it would find the same one for ever.
      if (crlf)
        for (std::size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', p + 2)) text.insert(p, "\r");
      std::istringstream in(text);
      ChElemInfo back;
      in >> back;
      EXPECT_TRUE(back.IsValid());
      EXPECT_EQ(Describe(back), Describe(*e)) << (crlf ? "CRLF" : "LF");
      // The flag is on after reading, even for a record that came without a limits block.
      EXPECT_TRUE(back.writeLimits);
    }
  }
  EXPECT_FALSE(ms_paths.HasErrorLog());
  EXPECT_FALSE(ms_paths.HasWarningLog());
}

// A positive value that three decimals would write as 0 keeps its digits, so the record reads back.
TEST_F(ChemElemTest, TinyIsotopeValuesStillReadBack) {
  ChElemInfo w = ElementInfo("W", 6, {{179.946704, 0.0004}, {183.950931, 30.64}}, {{6, 0, 0, 0}});
  std::ostringstream out;
  out << w;
  EXPECT_NE(out.str().find(" 179.946704  0.0004\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(" 183.950931  30.640\n"), std::string::npos);
  std::istringstream in(out.str());
  ChElemInfo back;
  in >> back;
  EXPECT_TRUE(back.IsValid());
  EXPECT_EQ(back.isoAbund(KPOS, 1), 0.0004);
}

// Records the reader takes must write so that they read back: a missing group is left out rather than
// written as the 0 the reader refuses, and a record without symbol is no element.
TEST_F(ChemElemTest, RecordsWithoutGroupOrSymbol) {
  // Has no symbol, name or group, and its blocks come in another order than the writer's; the
  // reader needs neither the name nor that order.
  const std::string body = "/E_NUM 1 1 6 /E_VAL 1 1 4 /E_ISO 1 2 12.0 99.0 /E_STAT 1 4 4 0 0 0 /E_END 0 0\n";
  std::istringstream noGroup("/E_SYM 1 1 C " + body);
  ChElemInfo c;
  noGroup >> c;
  ASSERT_TRUE(c.IsValid());
  EXPECT_EQ(c.group, 0u);
  std::ostringstream out;
  out << c;
  EXPECT_EQ(out.str().find("/E_GRP"), std::string::npos);
  std::istringstream again(out.str());
  ChElemInfo back;
  again >> back;
  EXPECT_TRUE(back.IsValid());

  std::istringstream noSymbol(body);
  ChElemInfo none;
  noSymbol >> none;
  EXPECT_FALSE(none.IsValid());
  // The length 14 is given because the text holds a NUL byte, at which a plain string literal
  // would end.
  std::istringstream nulSymbol(std::string("/E_SYM 1 1 \0C ", 14) + body);
  nulSymbol >> none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(ErrorLog().rfind("read error in e_sym(", 0), 0u);
}

TEST_F(ChemElemTest, BrokenRecordsAreInvalidWithTheirMessage) {
  // Together with iso, stat and the end block this makes a valid record, as the last check shows,
  // so in the cases built on it the failure comes from the block they change, add or leave out.
  const std::string head = "/E_SYM 1 1 C /E_NAM 1 1\n C\n/E_NUM 1 1 6 /E_GRP 1 1 14 /E_VAL 1 1 4 ";
  const std::string iso = "/E_ISO 1 2 12.0 99.0 ";
  const std::string stat = "/E_STAT 1 4 4 0 0 0 ";
  struct Case {
    const char* what;
    std::string text;
    const char* error;    // start of the error-log line, "" for none
    const char* warning;  // start of the warning-log line, "" for none
  };
  // A wrong block spoils the record even after a good one of the same kind, as the repeated number
  // block shows. The 5000 isotopes are refused from the counts alone, with no values behind them.
  // Lacking a default state gives a warning, and a missing end block gives no message at all.
  const std::vector<Case> cases = {
      {"isotope counts 2 and 3", head + "/E_ISO 2 3 12.0 99.0 13.0 1.0 " + stat + "/E_END 0 0\n", "format error in e_iso(", ""},
      {"abundance 0", head + "/E_ISO 1 2 12.0 0 " + stat + "/E_END 0 0\n", "format error in e_iso(", ""},
      {"isotope count beyond the bound", head + "/E_ISO 5000 10000 " + stat + "/E_END 0 0\n", "format error in e_iso(", ""},
      {"state counts wrong", head + iso + "/E_STAT 1 3 4 0 0 " + "/E_END 0 0\n", "format error in e_stat(", ""},
      {"colour above 255", head + iso + stat + "/E_COL 1 3 1 2 256 /E_END 0 0\n", "format error in e_col(", ""},
      {"group 0", "/E_GRP 1 1 0 /E_END 0 0\n", "format error in e_grp(", ""},
      {"valence 0", "/E_VAL 1 1 0 /E_END 0 0\n", "format error in e_val(", ""},
      {"limits reversed", head + iso + stat + "/E_LIM 1 2 9 3 /E_END 0 0\n", "format error in e_lim(", ""},
      {"no default state", head + iso + "/E_STAT 1 4 3 0 1 0 /E_END 0 0\n", "", "No default atom state("},
      {"no end", head + iso + stat, "", ""},
      {"number missing", head + iso + stat + "/E_NUM 1 1 six /E_END 0 0\n", "read error in e_num(", ""},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(ms_paths.error_log);
    std::filesystem::remove(ms_paths.warning_log);
    std::istringstream in(c.text);
    ChElemInfo e;
    in >> e;
    EXPECT_FALSE(e.IsValid()) << c.what;
    if (*c.error) EXPECT_EQ(ErrorLog().rfind(c.error, 0), 0u) << c.what << ": " << ErrorLog();
    else EXPECT_EQ(ErrorLog(), "") << c.what;
    if (*c.warning) EXPECT_EQ(WarningLog().rfind(c.warning, 0), 0u) << c.what;
    else EXPECT_EQ(WarningLog(), "") << c.what;
  }
  std::istringstream good(head + iso + stat + "/E_END 0 0");
  ChElemInfo e;
  good >> e;
  EXPECT_TRUE(e.IsValid()) << "a record at the very end of the stream";
}

TEST_F(ChemElemTest, SetReaderSkipsBrokenRecordsAndKeepsTheFirstOfEachSymbol) {
  // Valence 1 and a state with one bond keep the record valid for any symbol, so only iso decides.
  const auto record = [](const char* sym, const char* name, const char* iso) {
    return std::string("/E_SYM 1 1 ") + sym + " /E_NAM 1 1\n " + name + "\n/E_NUM 1 1 6 /E_VAL 1 1 1 " + iso +
           " /E_STAT 1 4 1 0 0 0 /E_END 0 0\n";
  };
  const std::string text = record("C", "first carbon", "/E_ISO 1 2 12.0 99.0") +
                           record("H", "broken", "/E_ISO 2 3 1.0 99.0 2.0 1.0") +
                           record("O", "oxygen", "/E_ISO 1 2 16.0 99.0") +
                           record("C", "second carbon", "/E_ISO 1 2 12.0 99.0");
  // The broken H, with 3 values announced for 2 isotopes, is dropped and reading goes on with O;
  // the second C is refused as a repeat.
  std::istringstream in(text);
  ChElemSet s;
  in >> s;
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(Symbols(s), (std::vector<std::string>{"C", "O"}));
  EXPECT_STREQ(s.find("C")->name.Text(), "first carbon");
  EXPECT_NE(ErrorLog().find("format error in e_iso("), std::string::npos);

  std::istringstream empty("nothing here\n");
  ChElemSet none;
  empty >> none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.count(), 0u);
}

TEST_F(ChemElemTest, SetWritesEveryElementAndReadsBack) {
  ChElemSet s;
  ChElemInfo n = ElementInfo("N", 3, {{14.003074, 99.632}, {15.000109, 0.368}}, {{3, 1, 0, 0}});
  n.minCount = 0;
  n.maxCount = 10;
  // Turns the limits block off for the record alone. The set writes it all the same, else the
  // limit 10 would read back as 255.
  n.writeLimits = false;
  s.insert(n).insert(ElementInfo("C", 4, {{12.0, 98.9}}, {{4, 0, 0, 0}}));
  std::ostringstream out;
  out << s;
  EXPECT_NE(out.str().find("/E_LIM     1    2\n   0  10\n"), std::string::npos) << "forced limits";
  std::istringstream in(out.str());
  ChElemSet back;
  in >> back;
  EXPECT_EQ(Symbols(back), (std::vector<std::string>{"C", "N"}));
  EXPECT_EQ(back.find("N")->maxCount, 10u);
  ChElemSet copy;
  copy = back;
  EXPECT_EQ(Symbols(copy), Symbols(back));
  // clear(true) leaves the elements in place; clear(false) empties the set, which then stays
  // valid.
  back.clear(true);
  EXPECT_EQ(back.count(), 2u);
  back.clear(false);
  EXPECT_EQ(back.count(), 0u);
  EXPECT_TRUE(back.IsValid());
  // Still 2 after back was emptied: the copy has its own elements.
  EXPECT_EQ(copy.count(), 2u);
}

}  // namespace
