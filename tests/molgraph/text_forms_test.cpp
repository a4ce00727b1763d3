// Every text form written by the library reads back to the same value, and
// malformed texts fail the stream without changing the target.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "molgraph/atom.h"
#include "molgraph/atom_type.h"
#include "molgraph/bond.h"
#include "molgraph/bond_type.h"
#include "molgraph/karven_err.h"
#include <locale>

namespace karven4 {
namespace {

// Formats into a fresh stream, so flags left behind by an earlier write cannot colour the text.
template <class T>
std::string Text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

TEST(TextForms, AtomWriteAndReadBack) {
  // The constructor takes symbol, radical, charge, but the text gives symbol, charge, radical as a
  // word: Atom("Rn", 1, -3) is written as ("Rn",-3,true).
  const struct {
    Atom atom;
    const char* text;
  } cases[] = {{Atom("C", 0, 0), "(\"C\",0,false)"},
               {Atom("N", 1, 1), "(\"N\",1,true)"},
               {Atom("Cl", 0, -1), "(\"Cl\",-1,false)"},
               {Atom("Rn", 1, -3), "(\"Rn\",-3,true)"}};
  for (const auto& c : cases) {
    std::ostringstream out;
    out << c.atom;
    EXPECT_EQ(out.str(), c.text);
    // Writing an atom leaves boolalpha set on the caller's stream. This pins that side effect: a
    // bool written to the same stream afterwards comes out as a word.
    EXPECT_TRUE(out.flags() & std::ios_base::boolalpha);
    // H differs from every symbol in the table, so a reader that leaves its target alone cannot
    // pass.
    Atom read("H", 0, 0);
    std::istringstream in(c.text);
    in >> read;
    EXPECT_FALSE(in.fail()) << c.text;
    EXPECT_EQ(read, c.atom) << c.text;
  }
}

TEST(TextForms, AtomTextsThatFail) {
  const char* bad[] = {
      "( \"C\",0,false)",   // blank before the quote
      "(\"C\",0,1)",        // bool not as a word
      "(\"C\",4,false)",    // charge out of range
      "(\"C\",-4,false)",
      "(\"C\" ,0,false)",   // blank after the symbol
      "(\"Cla\",0,false)",  // three letters
      "(\"1\",0,false)",
      "[\"C\",0,false)",
      "(\"C\",0,false]",
      "(\"C\";0,false)",
      "(\"C\",x,false)",
      "(\"C\",0,false",
      "",
  };
  for (const char* text : bad) {
    // No text above describes this atom, so a partly stored read would show, for instance a symbol
    // C kept although the charge 4 after it was refused.
    Atom atom("O", 1, 1);
    std::istringstream in(text);
    in >> atom;
    EXPECT_TRUE(in.fail()) << text;
    EXPECT_EQ(atom, Atom("O", 1, 1)) << text;
  }
  // Blanks are skipped before the opening bracket and after a comma, unlike those before the quote
  // or after the symbol in the table above.
  Atom spaced;
  std::istringstream ok("  (\"C\", 0, false)");
  ok >> spaced;
  EXPECT_FALSE(ok.fail());
  // A well-formed text with an unknown element is a different kind of error: it throws instead of
  // only setting the fail bit.
  Atom unknown;
  std::istringstream x("(\"Xx\",0,false)");
  EXPECT_THROW(x >> unknown, karven4_exception::KarvenErr);
}

TEST(TextForms, AtomVWriteAndReadBack) {
  // The valence -1 passed for N cannot be what gets written, since the reader rejects a valence of
  // -1 below and this case must still read back.
  const AtomV cases[] = {AtomV(), AtomV("N", -1, 1, 1), AtomV("O", 0, 0, 0), AtomV("S", 6, 0, 0),
                         AtomV("C", 3, 0, -1)};
  for (const AtomV& atom : cases) {
    const std::string text = Text(atom);
    AtomV read("H", 1, 0, 0);
    std::istringstream in(text);
    in >> read;
    EXPECT_FALSE(in.fail()) << text;
    EXPECT_EQ(read.Packed(), atom.Packed()) << text;
    EXPECT_EQ(read.Valence(), atom.Valence()) << text;
  }
  EXPECT_EQ(Text(AtomV()), "(\"C\",4,0,false)");
  const char* bad[] = {"(\"C\",4,0,1)", "(\"C\",-1,0,false)", "(\"C\",129,0,false)", "(\"C\",4,5,false)",
                       "(\"C\",4;0,false)"};
  for (const char* text : bad) {
    AtomV atom("O", 2, 0, 0);
    std::istringstream in(text);
    in >> atom;
    EXPECT_TRUE(in.fail()) << text;
    EXPECT_EQ(atom.Valence(), 2) << text;
  }
  // There are two limits on the valence: 129 fails the stream in the table above, while 10 passes
  // the parser and is then refused for carbon with an exception.
  AtomV atom;
  std::istringstream tooLarge("(\"C\",10,0,false)");
  EXPECT_THROW(tooLarge >> atom, karven4_exception::KarvenErr);
}

TEST(TextForms, BondWriteAndReadBack) {
  EXPECT_EQ(Text(Bond(2)), " 2 ");
  Bond bond;
  std::istringstream in(Text(Bond(3)));
  in >> bond;
  EXPECT_EQ(bond.Value(), 3);
  // Standard extraction stores 0 in an int when it finds no number, so the reader must not extract
  // straight into the bond. The 3 from the previous read has to survive.
  std::istringstream bad("x");
  bad >> bond;
  EXPECT_TRUE(bad.fail());
  EXPECT_EQ(bond.Value(), 3);
}

TEST(TextForms, BondTypeWriteAndReadBack) {
  // The four words stand for bits 1, 2, 4 and 8, so 0 to 15 covers every combination, including
  // the empty one.
  for (int bits = 0; bits < 16; ++bits) {
    const std::string text = Text(BondType(bits));
    // 99 lies outside 0 to 15, so bits left over from before the read would be noticed.
    BondType read(99);
    std::istringstream in(text);
    in >> read;
    EXPECT_FALSE(in.fail()) << text;
    EXPECT_EQ(read.Bits(), bits) << text;
  }
  EXPECT_EQ(Text(BondType(3)), "(si,do)");
  EXPECT_EQ(Text(BondType(8)), "(ar)");
  EXPECT_EQ(Text(BondType(0)), "()");
  // A failed read must leave the 77 the target starts with. An unknown word of two letters is no
  // failure: it adds no bit, so (xx) gives 0. A one-letter word or a fifth word does fail.
  const struct {
    const char* text;
    bool ok;
    int bits;
  } cases[] = {{"(si,do)", true, 3},       {"(si,do,tr,ar)", true, 15}, {"(xx)", true, 0},
               {"  (tr)", true, 4},        {"( si)", false, 77},        {"(si,do,tr,ar,si)", false, 77},
               {"(si;do)", false, 77},     {"si", false, 77},           {"(s)", false, 77},
               {"(si", false, 77}};
  for (const auto& c : cases) {
    BondType type(77);
    std::istringstream in(c.text);
    in >> type;
    EXPECT_EQ(!in.fail(), c.ok) << c.text;
    EXPECT_EQ(type.Bits(), c.bits) << c.text;
  }
}

// The keyword form of every kind reads back to an equal type.
TEST(TextForms, AtomTypeFactoryRoundTrip) {
  AtomTypeMulti multi;
  multi.Append(Atom("N", 0, 0));
  multi.Append(Atom("O", 1, -1));
  std::unique_ptr<AtomType> cases[] = {
      std::make_unique<AtomTypeAny>(), std::make_unique<AtomTypeStd>("Cl", 0, 0),
      std::make_unique<AtomTypeStd>("N", 1, 1), std::make_unique<AtomTypeMulti>(multi),
      std::make_unique<AtomTypeMs>(AtomTypeMs::kHetero, 0, 0), std::make_unique<AtomTypeMs>(AtomTypeMs::kHeavy, 1, 1),
      std::make_unique<AtomTypeMs>(AtomTypeMs::kHeavyNoNElectrons, -2, 0)};
  const char* expected[] = {"ANY_TYPE  ",
                            "STD_TYPE  (\"Cl\",0,false)",
                            "STD_TYPE  (\"N\",1,true)",
                            "MULTI_TYPE  2  (\"N\",0,false) (\"O\",-1,true) ",
                            "MS_TYPE  HETERO 0 false",
                            "MS_TYPE  HEAVY 1 true",
                            "MS_TYPE  HEAVY-NO-N-ELECTRONS -2 false"};
  // One factory writes all the kinds, and the texts are joined into one input, so the read loop
  // below also checks that each read stops where the next text begins.
  AtomTypeFactory writer;
  std::string all;
  for (size_t k = 0; k < std::size(cases); ++k) {
    std::ostringstream out;
    writer.Write(out, *cases[k]);
    EXPECT_EQ(out.str(), expected[k]);
    all += out.str() + "\n";
  }
  AtomTypeFactory reader;
  std::istringstream in(all);
  for (const auto& type : cases) {
    reader.Read(in);
    ASSERT_FALSE(in.fail()) << type->ToString(true);
    // Clone hands over an object of its own, which the unique_ptr deletes; the type returned by
    // Current stays with the factory.
    std::unique_ptr<AtomType> copy(reader.Current()->Clone());
    EXPECT_TRUE(copy->IsEqual(*type)) << copy->ToString(true) << " vs " << type->ToString(true);
  }
}

TEST(TextForms, AtomTypeFactoryKeywords) {
  const struct {
    const char* text;
    bool ok;
    // Index of the kind last read: 0 any, 1 multi, 2 standard, 3 MS, and -1 when a fresh factory
    // has not recognised a keyword. Keywords are case-sensitive.
    int current;
  } cases[] = {{"STD_TYPE (\"Cl\",0,false)", true, 2},
               {"MS_TYPE CARBON -1 false", true, 3},
               {"ANY_TYPE", true, 0},
               {"MULTI_TYPE 1 (\"H\",0,false)", true, 1},
               {"std_type (\"Cl\",0,false)", false, -1},
               {"ATOM_TYPE", false, -1}};
  for (const auto& c : cases) {
    AtomTypeFactory factory;
    std::istringstream in(c.text);
    in >> factory;
    EXPECT_EQ(!in.fail(), c.ok) << c.text;
    EXPECT_EQ(factory.CurrentIndex(), c.current) << c.text;
  }
  // The same factory now reads different kinds in turn, so each read has to switch the current
  // one.
  AtomTypeFactory factory;
  std::istringstream ms("MS_TYPE CARBON -1 false");
  factory.Read(ms);
  EXPECT_TRUE(factory.Current()->IsEqual(AtomTypeMs(AtomTypeMs::kCarbon, -1, 0)));
  // The variable named std does not hide the namespace in the declaration below, because lookup of
  // a name before :: considers only namespaces, types and templates.
  std::istringstream std("STD_TYPE (\"Cl\",0,false)");
  factory.Read(std);
  EXPECT_TRUE(factory.Current()->IsEqual(AtomTypeStd("Cl", 0, 0)));
  // A read that finds no keyword keeps the previous kind, here index 2 from the STD_TYPE text.
  std::istringstream empty("");
  factory.Read(empty);
  EXPECT_EQ(factory.CurrentIndex(), 2);
}

TEST(TextForms, AtomTypeMultiAndMsTextsThatFail) {
  AtomTypeMulti old;
  old.Append(Atom("S", 0, 0));
  const struct {
    const char* text;
    bool throws;
  } cases[] = {{"0", false},
               {"-1  (\"N\",0,false)", false},
               {"2  (\"N\",0,false) (\"O\",0,0)", false},
               {"2  (\"N\",0,false)", false},
               {"x", false},
               {"2  (\"N\",0,false) (\"X\",0,false)", true}};
  for (const auto& c : cases) {
    // The list is replaced as a whole or not at all: in the last case N is read before the unknown
    // X throws, yet the old single S must remain.
    AtomTypeMulti multi = old;
    std::istringstream in(c.text);
    if (c.throws) {
      EXPECT_THROW(multi.ReadText(in), karven4_exception::KarvenErr) << c.text;
    } else {
      multi.ReadText(in);
      EXPECT_TRUE(in.fail()) << c.text;
    }
    EXPECT_TRUE(multi.IsEqual(old)) << c.text;
  }
  AtomTypeMs ms(AtomTypeMs::kCarbon, 1, 1);
  std::istringstream unknownClass("CARBONS 0 false");
  ms.ReadText(unknownClass);
  EXPECT_TRUE(unknownClass.fail());
  EXPECT_TRUE(ms.IsEqual(AtomTypeMs(AtomTypeMs::kCarbon, 1, 1)));
  // A failure part-way keeps what was read before it.
  std::istringstream badRadical("HETERO -1 1");
  // Class and charge are taken before the radical fails, because 1 is not a bool word. The target
  // goes from carbon, 1, 1 to hetero, -1, 1, where the final 1 is the old radical.
  ms.ReadText(badRadical);
  EXPECT_TRUE(badRadical.fail());
  EXPECT_TRUE(ms.IsEqual(AtomTypeMs(AtomTypeMs::kHetero, -1, 1)));
}

// Decimal comma and digit grouping, as a German user's streams have them.
struct GermanNumbers : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character code 3 means groups of three digits, so a count of 1200 would come out as 1.200
  // if this facet were used.
  std::string do_grouping() const override { return "\3"; }
  std::string do_truename() const override { return "wahr"; }
  std::string do_falsename() const override { return "falsch"; }
};

// The caller's stream locale must not change any number or bool the forms
// write or read.
TEST(TextForms, NumbersStayInTheCFormUnderAGermanStreamLocale) {
  // The locale owns the facet and deletes it with its last copy, so there is no delete here.
  const std::locale german(std::locale::classic(), new GermanNumbers);
  std::ostringstream out;
  out.imbue(german);
  AtomTypeMulti multi;
  // More than 999 members are needed for the count to have a thousands separator that could go
  // wrong.
  for (int k = 0; k < 1200; ++k) multi.Append(Atom("C", k % 2, 0));
  multi.WriteText(out);
  out << ' ';
  AtomTypeMs(AtomTypeMs::kHeavy, -1, 1).WriteText(out);
  out << ' ';
  AtomV("C", 3, 0, -1).Serialize(out);
  EXPECT_EQ(out.str().substr(0, 6), "1200  ");
  EXPECT_NE(out.str().find("HEAVY -1 true"), std::string::npos);
  EXPECT_NE(out.str().find("-16777211"), std::string::npos);
  std::istringstream in(out.str());
  // The input has the German locale too: a reader relying on it would expect wahr where the text
  // says true.
  in.imbue(german);
  AtomTypeMulti read;
  read.ReadText(in);
  AtomTypeMs ms;
  ms.ReadText(in);
  EXPECT_FALSE(in.fail());
  EXPECT_TRUE(read.IsEqual(multi));
  EXPECT_TRUE(ms.IsEqual(AtomTypeMs(AtomTypeMs::kHeavy, -1, 1)));
  // Readers must hand the stream back with its own locale. A locale built from an added facet is
  // named "*" and the classic one "C", so the names tell the two apart.
  EXPECT_EQ(in.getloc().name(), german.name());
}

}  // namespace
}  // namespace karven4
