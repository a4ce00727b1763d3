/*
 * Tests the four kinds of atom pattern, Any, Std, Multi and Ms, mostly through their common base
 * AtomType. A pattern decides whether it admits a concrete Atom, and it reports a symbol, charge
 * and radical ranges, texts and a tagged binary form. The order in which atoms are appended to a
 * Multi shows in its texts, bytes and indices but not in equality. Element codes count from 0, as
 * in Atom.
 */
#include "molgraph/atom_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "molgraph/bond_type.h"
#include "molgraph/element_table.h"

namespace karven4 {
namespace {

// Append keeps both order and duplicates, and the equality and index checks below depend on that.
AtomTypeMulti Multi(std::initializer_list<Atom> atoms) {
  AtomTypeMulti multi;
  for (const Atom& a : atoms) multi.Append(a);
  return multi;
}

// Which of all neutral and +1 atoms, radical or not, a type admits, as
// "symbol charge radical" words.
std::string Admitted(const AtomType& type, std::initializer_list<const char*> symbols) {
  // Words come out by symbol, then charge -1, 0, +1, with the plain atom before the radical. Each
  // word ends in a space, so the expected strings need their trailing space.
  std::string out;
  for (const char* s : symbols) {
    for (int charge : {-1, 0, 1}) {
      for (int radical : {0, 1}) {
        if (type.Matches(Atom(s, radical, charge))) {
          out += std::string(s) + (charge > 0 ? "+" : charge < 0 ? "-" : "") + (radical ? "*" : "") + " ";
        }
      }
    }
  }
  return out;
}

// Mind the argument order: AtomTypeStd takes radical then charge, AtomTypeMs takes class, charge,
// then radical. So Std("N", 0, 1) admits N+ alone. The class kHeavy leaves out hydrogen, while
// kAny includes it.
TEST(AtomType, MatchesByKind) {
  EXPECT_EQ(Admitted(AtomTypeStd("N", 0, 1), {"N", "O"}), "N+ ");
  EXPECT_EQ(Admitted(AtomTypeAny(), {"C"}), "C- C-* C C* C+ C+* ");
  EXPECT_EQ(Admitted(AtomTypeMs(AtomTypeMs::kHeavy, 0, 0), {"H", "C", "O"}), "C O ");
  EXPECT_EQ(Admitted(Multi({Atom("N", 0, 0), Atom("O", 0, 0)}), {"N", "O", "S"}), "N O ");
  EXPECT_EQ(Admitted(AtomTypeMs(AtomTypeMs::kAny, 1, 1), {"H", "C", "Rn"}), "H+* C+* Rn+* ");
}

// Codes are atomic numbers less one: 6, 7 and 8 are N, O and F, while 34 and 52 are Br and I.
TEST(AtomType, MsClassesAgainstTheirElementLists) {
  const struct {
    int elementClass;
    std::vector<int> codes;
  } cases[] = {{AtomTypeMs::kCarbon, {5}},
               {AtomTypeMs::kNElectrons, {6, 7, 8, 14, 15, 16, 34, 52}},
               {AtomTypeMs::kHeavyNoNElectrons, {4, 5, 13}}};
  for (const auto& c : cases) {
    AtomTypeMs type(c.elementClass, 0, 0);
    std::vector<int> admitted;
    // Scanning upwards yields the admitted codes in ascending order, so the lists above must be
    // sorted as well.
    for (int code = 0; code < 86; ++code) {
      if (type.Matches(Atom(code, 0, 0))) admitted.push_back(code);
    }
    EXPECT_EQ(admitted, c.codes) << c.elementClass;
  }
  AtomTypeMs hetero(AtomTypeMs::kHetero, 0, 0);
  int count = 0;
  for (int code = 0; code < 86; ++code) count += hetero.Matches(Atom(code, 0, 0)) ? 1 : 0;
  // Of the 86 elements only hydrogen and carbon are excluded.
  EXPECT_EQ(count, 84);
  // The charge must match exactly: oxygen belongs to the class, but O- is refused by a type of
  // charge 0.
  EXPECT_FALSE(AtomTypeMs(AtomTypeMs::kHeavy, 0, 0).Matches(Atom("O", 0, -1)));
}

// A Multi takes its symbol from the first atom and its ranges from all of them. N+* with O2- gives
// charges -2 to 1, and Charge() returns -2, not the first atom's +1. An empty Multi has minimum
// radical 1 above maximum 0, a range that holds nothing. A Multi counts as hydrogen with one H but
// not with two.
TEST(AtomType, ChargeAndRadicalRanges) {
  const struct {
    std::shared_ptr<AtomType> type;
    const char* symbol;
    int charge, minCharge, maxCharge, minRadical, maxRadical;
    bool hydrogen;
  } cases[] = {
      {std::make_shared<AtomTypeAny>(), "A", 0, -3, 3, 0, 1, false},
      {std::make_shared<AtomTypeStd>("N", 1, 1), "N", 1, 1, 1, 1, 1, false},
      {std::make_shared<AtomTypeStd>("H", 0, 0), "H", 0, 0, 0, 0, 0, true},
      {std::make_shared<AtomTypeMulti>(Multi({Atom("N", 0, 0), Atom("O", 0, 0)})), "N", 0, 0, 0, 0, 0, false},
      {std::make_shared<AtomTypeMulti>(Multi({Atom("N", 1, 1), Atom("O", 0, -2)})), "N", -2, -2, 1, 0, 1, false},
      {std::make_shared<AtomTypeMulti>(Multi({Atom("N", 1, 0), Atom("O", 1, 0)})), "N", 0, 0, 0, 1, 1, false},
      {std::make_shared<AtomTypeMulti>(Multi({Atom("H", 0, 0)})), "H", 0, 0, 0, 0, 0, true},
      {std::make_shared<AtomTypeMulti>(Multi({Atom("H", 0, 0), Atom("H", 0, 0)})), "H", 0, 0, 0, 0, 0, false},
      {std::make_shared<AtomTypeMulti>(), "?", 0, 0, 0, 1, 0, false},
      {std::make_shared<AtomTypeMs>(AtomTypeMs::kNElectrons, -1, 1), "N-ELECTRONS", -1, -1, -1, 1, 1, false},
  };
  for (const auto& c : cases) {
    const AtomType& t = *c.type;
    EXPECT_STREQ(t.Symbol(), c.symbol) << t.ToString(true);
    EXPECT_EQ(t.Charge(), c.charge) << t.ToString(true);
    EXPECT_EQ(t.MinCharge(), c.minCharge) << t.ToString(true);
    EXPECT_EQ(t.MaxCharge(), c.maxCharge) << t.ToString(true);
    EXPECT_EQ(t.MinRadical(), c.minRadical) << t.ToString(true);
    EXPECT_EQ(t.MaxRadical(), c.maxRadical) << t.ToString(true);
    EXPECT_EQ(t.IsHydrogen(), c.hydrogen) << t.ToString(true);
  }
}

TEST(AtomType, EqualityIsByKindAndMultisetContent) {
  const AtomTypeMulti no = Multi({Atom("N", 0, 0), Atom("O", 0, 0)});
  const AtomTypeMulti on = Multi({Atom("O", 0, 0), Atom("N", 0, 0)});
  const AtomTypeMulti n = Multi({Atom("N", 0, 0)});
  const AtomTypeMulti nn = Multi({Atom("N", 0, 0), Atom("N", 0, 0)});
  const AtomTypeMulti nnO = Multi({Atom("N", 0, 0), Atom("N", 0, 0), Atom("O", 0, 0)});
  const AtomTypeMulti noO = Multi({Atom("N", 0, 0), Atom("O", 0, 0), Atom("O", 0, 0)});
  EXPECT_TRUE(no.IsEqual(on));
  EXPECT_TRUE(on.IsEqual(no));
  EXPECT_FALSE(no.IsEqual(n));
  // Both lists have two atoms, and each N of the first occurs in the second. A check for
  // containment in one direction would call them equal, hence the reversed call as well.
  EXPECT_FALSE(nn.IsEqual(no));
  EXPECT_FALSE(no.IsEqual(nn));
  // Same length and the same distinct atoms; only the multiplicities differ, 2 and 1 against 1 and
  // 2. Even containment in both directions would miss this.
  EXPECT_FALSE(nnO.IsEqual(noO));
  EXPECT_FALSE(noO.IsEqual(nnO));
  // The kind counts as well as the content: a Multi holding one N is not equal to the Std type for
  // that N.
  EXPECT_FALSE(AtomTypeStd("N", 0, 0).IsEqual(n));
  EXPECT_FALSE(n.IsEqual(AtomTypeStd("N", 0, 0)));
  EXPECT_TRUE(AtomTypeAny().IsEqual(AtomTypeAny()));
  EXPECT_FALSE(AtomTypeAny().IsEqual(AtomTypeMs()));
  // The next three lines change one argument at a time, so leaving radical, charge or class out of
  // the comparison fails its own line.
  EXPECT_TRUE(AtomTypeMs(1, 0, 1).IsEqual(AtomTypeMs(1, 0, 1)));
  EXPECT_FALSE(AtomTypeMs(1, 0, 1).IsEqual(AtomTypeMs(1, 0, 0)));
  EXPECT_FALSE(AtomTypeMs(1, 0, 1).IsEqual(AtomTypeMs(1, 1, 1)));
  EXPECT_FALSE(AtomTypeMs(1, 0, 1).IsEqual(AtomTypeMs(3, 0, 1)));
  EXPECT_EQ(no.IndexOf(Atom("O", 0, 0)), 1);
  EXPECT_EQ(no.IndexOf(Atom("S", 0, 0)), -1);
}

// The formats differ by kind. Std repeats Atom's verbose text, whose leading space causes the
// double blank, and signs a positive charge; Multi and Ms print plain numbers. The short form of a
// Multi lists symbol, charge and a true or false radical for each atom.
TEST(AtomType, DisplayTexts) {
  const struct {
    std::shared_ptr<AtomType> type;
    const char* verbose;
    const char* shortText;
  } cases[] = {
      {std::make_shared<AtomTypeAny>(), "Atomtype:Any", "A"},
      {std::make_shared<AtomTypeStd>("N", 0, 1), "Atomtype:Standard  Element:N Charge:+1 Radical:No", "N+"},
      {std::make_shared<AtomTypeMulti>(Multi({Atom("N", 0, 0), Atom("O", 0, 0)})),
       "Atomtype:Multi Element:N Charge:0 Radical:0 or  Element:O Charge:0 Radical:0",
       "(\"N\",0,false)|(\"O\",0,false)"},
      {std::make_shared<AtomTypeMulti>(Multi({Atom("S", 1, -1)})), "Atomtype:Multi Element:S Charge:-1 Radical:1",
       "(\"S\",-1,true)"},
      {std::make_shared<AtomTypeMs>(AtomTypeMs::kHeavy, 1, 1), "Atomtype:MS Elements:heavy Charge:1 Radical:1",
       "!H+*"},
      {std::make_shared<AtomTypeMs>(AtomTypeMs::kNElectrons, 0, 0),
       "Atomtype:MS Elements:with n-electrons (N,O,P,S,halogens) Charge:0 Radical:0", "n-El."},
      {std::make_shared<AtomTypeMs>(AtomTypeMs::kHeavyNoNElectrons, -2, 0),
       "Atomtype:MS Elements:heavy without n-electrons (B,C,Si) Charge:-2 Radical:0", "!H&!n-El2-"},
      {std::make_shared<AtomTypeMs>(AtomTypeMs::kHetero, 0, 0), "Atomtype:MS Elements:hetero Charge:0 Radical:0",
       "!C&!H"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.type->ToString(true), c.verbose);
    EXPECT_EQ(c.type->ToString(false), c.shortText);
  }
}

std::string TypeBytes(const Serializable& s) {
  std::ostringstream out;
  out << std::boolalpha;  // must not change the binary form
  s.Serialize(out);
  return out.str();
}

// The first byte gives the kind, 1 to 4, while BondType writes its value without one. The atom
// count of a Multi and the radical of an Ms are text digits, so under boolalpha a radical streamed
// as bool would come out as a word. Literals are split after a hex escape because a following
// digit would be read as part of it.
TEST(AtomType, BinaryForms) {
  EXPECT_EQ(TypeBytes(AtomTypeAny()), std::string("\x01", 1));
  EXPECT_EQ(TypeBytes(AtomTypeStd("N", 1, 1)), std::string("\x02\x06\x00\x01\x01", 5));
  EXPECT_EQ(TypeBytes(Multi({Atom("N", 0, 0), Atom("O", 0, -1)})), std::string("\x03" "2\x06\x00\x00\x00\x07\x00\x00\xff", 10));
  EXPECT_EQ(TypeBytes(AtomTypeMs(AtomTypeMs::kHetero, -1, 1)), std::string("\x04\x03\xff" "1", 4));
  EXPECT_EQ(TypeBytes(BondType(5)), std::string("\x05", 1));
}

TEST(AtomType, CloneIsADeepCopyOfTheSameKind) {
  const AtomTypeMulti multi = Multi({Atom("N", 0, 0), Atom("Cl", 0, 0)});
  std::unique_ptr<AtomType> copy(multi.Clone());
  EXPECT_NE(dynamic_cast<AtomTypeMulti*>(copy.get()), nullptr);
  EXPECT_TRUE(copy->IsEqual(multi));
  // The source is a temporary that is gone after this statement, so the clone has to own its
  // values.
  std::unique_ptr<AtomType> ms(AtomTypeMs(4, 1, 0).Clone());
  EXPECT_TRUE(ms->IsEqual(AtomTypeMs(4, 1, 0)));
}

}  // namespace
}  // namespace karven4
