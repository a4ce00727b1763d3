/*
 * Checks the value classes Atom, AtomV and Bond: which values they accept, how they compare, which
 * valence states they find, and their text and binary forms. Bad arguments to a constructor or to
 * Set throw a KarvenErr, while bad bytes in Deserialize set the stream's fail state. In both cases
 * the tests require the object to keep its former value. Element codes count from 0, so carbon is
 * 5 and Rn, the last, is 85. Constructors take the radical before the charge.
 */
#include "molgraph/atom.h"
#include "molgraph/bond.h"
#include <memory>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "molgraph/karven_err.h"

namespace karven4 {
namespace {

// The texts are compared whole, including the newline. Since each names the check that failed,
// they also show which check runs first when several values are bad.
const std::string kCheckValues = "error in Atom::CheckValues() !!\n";
const std::string kSymbol = "error in AtomTypeStd::AtomTypeStd(const string &, ...) !!\n";
const std::string kCode = "error in AtomTypeStd::AtomTypeStd(int Code, ...) !!\n";
const std::string kAtomV = "error in AtomV::CheckValues() !!\n";
const std::string kValency = "error in Atom::GetValidValency(): Could not find valid state!\n";

// The message thrown by f, or "" when it does not throw.
std::string Thrown(const std::function<void()>& f) {
  // Only KarvenErr is caught; another exception type leaves the function and fails the test.
  // Reading an empty result as success relies on the expected errors having a text.
  try {
    f();
  } catch (const karven4_exception::KarvenErr& e) {
    return e.message;
  }
  return "";
}

// The rows bracket the legal ranges: charge -3 to 3, radical 0 or 1, code 0 to 85, valence -1 to
// 9. Charge 256 must be tested as an int, because cut to one byte it would pass as 0. With both
// charge and valence bad, the charge error comes first.
TEST(Atom, ConstructionChecksEveryValue) {
  const struct {
    const char* what;
    std::function<void()> make;
    std::string message;
  } cases[] = {
      {"charge 4", [] { Atom("C", 0, 4); }, kCheckValues},
      {"charge -4", [] { Atom("C", 0, -4); }, kCheckValues},
      {"radical 2", [] { Atom("C", 2, 0); }, kCheckValues},
      {"charge 256 (low byte 0)", [] { Atom("C", 0, 256); }, kCheckValues},
      {"radical anion", [] { Atom("C", 1, -3); }, ""},
      {"no element", [] { Atom("Xy", 0, 0); }, kSymbol},
      {"lower case", [] { Atom("c", 0, 0); }, kSymbol},
      {"code 86", [] { Atom(86, 0, 0); }, kCode},
      {"code -1", [] { Atom(-1, 0, 0); }, kCode},
      {"code 85", [] { Atom(85, 0, 0); }, ""},
      {"AtomV valence 10", [] { AtomV("C", 10, 0, 0); }, kAtomV},
      {"AtomV valence -2", [] { AtomV("C", -2, 0, 0); }, kAtomV},
      {"AtomV bad charge before valence", [] { AtomV("C", 10, 0, 5); }, kCheckValues},
      {"AtomV unknown symbol", [] { AtomV("Qq", -1, 0, 0); }, kSymbol},
      {"AtomV valence 9", [] { AtomV("S", 9, 0, 0); }, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Thrown(c.make), c.message) << c.what;
  EXPECT_STREQ(Atom(85, 0, 0).Symbol(), "Rn");
}

TEST(Atom, FailedSetKeepsTheOldValues) {
  Atom atom("N", 1, 1);
  // Code 5 is valid and only the charge is wrong. If Set stored the element before checking
  // everything, the nitrogen would already be a carbon.
  EXPECT_EQ(Thrown([&] { atom.Set(5, 0, 7); }), kCheckValues);
  EXPECT_EQ(Thrown([&] { atom.Set(90, 0, 0); }), kCode);
  EXPECT_EQ(Thrown([&] { atom.Set("Zz", 0, 0); }), kSymbol);
  EXPECT_EQ(atom, Atom("N", 1, 1));
  AtomV v("O", 2, 0, 0);
  atom.Set(7, 0, -1);
  EXPECT_EQ(atom.Charge(), -1);
  v.Set(8, 1, 1);
  // Set replaces element, radical and charge but does not derive the valence again: the former
  // oxygen's 2 stays on the fluorine.
  EXPECT_EQ(v.Valence(), 2);
  EXPECT_STREQ(v.Symbol(), "F");
}

TEST(Atom, PackedValueOrdersByChargeThenRadicalThenElement) {
  EXPECT_EQ(Atom().Packed(), 5);
  // The packed value is code + 65536 * radical + 16777216 * charge. A negative charge makes the
  // whole number negative, so anions sort before neutral atoms.
  EXPECT_EQ(Atom("C", 1, 1).Packed(), 5 + 65536 + 16777216);
  EXPECT_EQ(Atom("C", 0, -1).Packed(), 5 - 16777216);
  EXPECT_TRUE(Atom("O", 0, 0) <= Atom("H", 0, 1));
  EXPECT_FALSE(Atom("O", 0, 0) >= Atom("H", 0, 1));
  // A radical outweighs any element code: 0 + 65536 against 85.
  EXPECT_TRUE(Atom("H", 1, 0) >= Atom("Rn", 0, 0));
  EXPECT_TRUE(Atom("C", 0, 0) <= Atom("N", 0, 0));
  EXPECT_TRUE(Atom("N", 0, -1) <= Atom("C", 0, 0));
  EXPECT_TRUE(AtomV("C", 3, 0, 0) < AtomV("C", 4, 0, 0));
  // Valence only breaks ties between equal packed values. Here carbon is greater despite its lower
  // valence, because 5 exceeds 6 - 16777216.
  EXPECT_TRUE(AtomV("C", 4, 0, 0) > AtomV("N", 5, 0, -1));
  EXPECT_TRUE(AtomV("C", 4, 0, 0) <= AtomV("C", 4, 0, 0));
  EXPECT_FALSE(AtomV("C", 4, 0, 0) < AtomV("C", 4, 0, 0));
}

TEST(Atom, ValenceStates) {
  Atom carbonRadical("C", 1, 0);
  EXPECT_EQ(carbonRadical.GetValidValency(1), 3);
  // A neutral carbon radical reaches valence 3 at most, so asking for 4 finds no state and throws.
  EXPECT_EQ(Thrown([&] { carbonRadical.GetValidValency(4); }), kValency);
  for (int v = 0; v <= 4; ++v) {
    Atom c("C", 1, 1);
    // Adapting does not start from the present state: the radical cation becomes neutral carbon
    // for each valence from 0 to 4.
    EXPECT_TRUE(c.AdaptStateToValence(v));
    EXPECT_EQ(c, Atom("C", 0, 0));
  }
  Atom oxygen("O", 0, 0);
  // Neutral oxygen cannot carry three bonds, so the atom changes to O+. No state offers four, and
  // that refusal leaves O+ in place.
  EXPECT_TRUE(oxygen.AdaptStateToValence(3));
  EXPECT_EQ(oxygen, Atom("O", 0, 1));
  EXPECT_FALSE(oxygen.AdaptStateToValence(4));
  EXPECT_EQ(oxygen, Atom("O", 0, 1));

  EXPECT_TRUE(Atom("N", 0, 0).HasLonePair());
  EXPECT_FALSE(Atom("N", 0, 1).HasLonePair());
  EXPECT_TRUE(Atom("O", 0, 0).HasLonePair());
  EXPECT_FALSE(Atom("C", 0, 0).HasLonePair());
  EXPECT_TRUE(Atom("C", 0, 0).HasDefaultValenceState());
  EXPECT_FALSE(Atom("N", 0, 1).HasDefaultValenceState());
  EXPECT_EQ(Atom("O", 1, 0).GetValidValency(0), 1);
  // The answer may exceed the request: phosphorus asked for 4 gives 5.
  EXPECT_EQ(Atom("P", 0, 0).GetValidValency(4), 5);

  Atom n("N", 0, 0);
  EXPECT_TRUE(n.TrySetState(1, 1));
  EXPECT_EQ(n, Atom("N", 1, 1));
  EXPECT_FALSE(n.TrySetState(1, -1));
  EXPECT_EQ(n, Atom("N", 1, 1));

  Atom boron("B", 0, 0);
  // Boron can be constructed but has no valence states here, so the queries return false and even
  // a valence of 0 throws.
  EXPECT_FALSE(boron.HasLonePair());
  EXPECT_FALSE(boron.HasDefaultValenceState());
  EXPECT_FALSE(boron.TrySetState(0, 0));
  EXPECT_FALSE(boron.AdaptStateToValence(1));
  EXPECT_EQ(Thrown([&] { boron.GetValidValency(0); }), kValency);
}

TEST(AtomV, DerivedValence) {
  // A valence of -1 asks the constructor to derive it. The expected values equal the neutral
  // valence plus charge minus radical: N+ gives 3 + 1 = 4, the oxygen radical 2 - 1 = 1.
  const struct {
    const char* symbol;
    int radical, charge, valence;
  } cases[] = {{"N", 0, 1, 4}, {"O", 1, 0, 1}, {"C", 0, -1, 3}, {"C", 0, 1, 5}, {"Cl", 0, 0, 1}, {"S", 0, 0, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(AtomV(c.symbol, -1, c.radical, c.charge).Valence(), c.valence) << c.symbol;
    EXPECT_EQ(AtomV(Atom(c.symbol, c.radical, c.charge)).Valence(), c.valence) << c.symbol;
  }
  EXPECT_EQ(AtomV().Valence(), 4);
  EXPECT_EQ(AtomV("C", 2, 0, 0).Valence(), 2);
}

TEST(Atom, DisplayTexts) {
  const struct {
    Atom atom;
    const char* shortText;
    const char* verbose;
  } cases[] = {{Atom("C", 0, 0), "C", " Element:C Charge:0 Radical:No"},
               {Atom("N", 0, 1), "N+", " Element:N Charge:+1 Radical:No"},
               {Atom("O", 0, -1), "O-", " Element:O Charge:-1 Radical:No"},
               {Atom("O", 0, -2), "O2-", " Element:O Charge:-2 Radical:No"},
               {Atom("S", 0, 2), "S2+", " Element:S Charge:+2 Radical:No"},
               {Atom("C", 1, 1), "C+*", " Element:C Charge:+1 Radical:Yes"},
               {Atom("O", 1, 0), "O*", " Element:O Charge:0 Radical:Yes"},
               {Atom("N", 1, 1), "N+*", " Element:N Charge:+1 Radical:Yes"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.atom.ToString(false), c.shortText);
    EXPECT_EQ(c.atom.ToString(true), c.verbose);
  }
  EXPECT_EQ(AtomV().ToString(), "C(Val:4,Cha:0,Rad:0)");
  // AtomV prints the charge as a bare number, without the plus sign of Atom's own texts. The
  // valence is derived as 3 + 1 - 1 = 3.
  EXPECT_EQ(AtomV("N", -1, 1, 1).ToString(), "N(Val:3,Cha:1,Rad:1)");
}

std::string Bytes(const Serializable& s) {
  std::ostringstream out;
  s.Serialize(out);
  return out.str();
}

TEST(Atom, BinaryForms) {
  EXPECT_EQ(Bytes(Atom("C", 0, 0)), std::string("\x05\x00\x00\x00", 4));
  // The four bytes are the packed value with the low byte first, so charge -2 ends as fe. The
  // explicit length keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(Bytes(Atom("N", 1, -2)), std::string("\x06\x00\x01\xfe", 4));
  // AtomV: byte 2, the packed value as decimal text, the valence byte.
  EXPECT_EQ(Bytes(AtomV()), std::string("\x02" "5\x04", 3));
  // 16842759 is 7 + 65536 + 16777216: oxygen, radical, charge +1.
  EXPECT_EQ(Bytes(AtomV("O", 1, 1, 1)), std::string("\x02") + "16842759" + std::string("\x01", 1));
  EXPECT_EQ(Bytes(AtomV("O", 1, 0, -1)), std::string("\x02") + "-16777209" + std::string("\x01", 1));
  EXPECT_EQ(Bytes(Bond(2)), std::string("\x02", 1));
}

// The rejected rows break one rule each: code 86 or 255, a nonzero second byte, radical 2, charge
// 4 or -4 (fc), and a stream one byte short.
TEST(Atom, DeserializeAcceptsValidBytesAndRejectsTheRest) {
  const struct {
    std::string bytes;
    bool ok;
  } cases[] = {{std::string("\x06\x00\x01\xfe", 4), true},  {std::string("\x55\x00\x00\x00", 4), true},
               {std::string("\x56\x00\x00\x00", 4), false}, {std::string("\xff\x00\x00\x00", 4), false},
               {std::string("\x05\x01\x00\x00", 4), false}, {std::string("\x05\x00\x02\x00", 4), false},
               {std::string("\x05\x00\x00\x04", 4), false}, {std::string("\x05\x00\x00\xfc", 4), false},
               {std::string("\x05\x00\x00", 3), false}};
  for (const auto& c : cases) {
    Atom atom("Cl", 0, 0);
    std::istringstream in(c.bytes);
    atom.Deserialize(in);
    EXPECT_EQ(!in.fail(), c.ok) << Bytes(atom);
    if (c.ok) {
      EXPECT_EQ(Bytes(atom), c.bytes);
    } else {
      EXPECT_EQ(atom, Atom("Cl", 0, 0));
    }
  }
  Bond bond(1);
  std::istringstream good(std::string("\x03", 1));
  bond.Deserialize(good);
  EXPECT_EQ(bond.Value(), 3);
  std::istringstream bad(std::string("\xff", 1));
  bond.Deserialize(bad);
  EXPECT_TRUE(bad.fail());
  EXPECT_EQ(bond.Value(), 3);
}

TEST(Atom, CloneKeepsTheClass) {
  // The temporary lives as long as this reference. Cloning through the base type shows that Clone
  // is virtual; without that the copy would lose its valence.
  const Atom& a = AtomV("N", 4, 0, 1);
  std::unique_ptr<Atom> copy(a.Clone());
  auto* v = dynamic_cast<AtomV*>(copy.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Valence(), 4);
  EXPECT_EQ(*copy, a);
}

}  // namespace
}  // namespace karven4
