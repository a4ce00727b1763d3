/*
 * Checks the text form of substructures: what is written, that reading it gives back an equal
 * object, and how malformed input ends. A drawn pattern is a molfile body followed by a block of
 * restriction lines, and the two parts fail differently. An error in the body sets the stream bad
 * and leaves the target as it was, while most errors in the block only drop the restrictions and
 * set a flag. Several tests put an extra line behind the text to see that reading stops exactly at
 * its end.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "molgraph/drafo_substr.h"
#include "molgraph/karven_err.h"
#include "molgraph/molfile_io.h"
#include "molgraph/substr_restr_kinds.h"
#include "molgraph/substructure_factory.h"

namespace karven4 {
namespace {

// Builds a ring restriction in one expression. The atoms may come in any order, since {3, 0} and
// {0, 3} compare equal and are written as 0 3.
SubstrRestrRing RingRestriction(std::vector<int> atoms, bool on, Interval sizes) {
  SubstrRestrRing r;
  r.Set(on, sizes, atoms);
  return r;
}

// Builds a distance restriction between two atoms. Which end is named first does not matter for
// equality.
SubstrRestrDistance DistanceRestriction(int a, int b, Interval d) {
  SubstrRestrDistance r;
  r.Set(a, b, d);
  return r;
}

// Builds a hybrid restriction and derives the partition's sum from its parts, so that the two
// agree: {2, 1, 1} gives 4. The parts are expected from largest to smallest, as the reader refuses
// 1 2.
SubstrRestrHybrid HybridRestriction(std::vector<int> atoms, std::vector<int> parts) {
  BondPartition p;
  int sum = 0;
  for (int m : parts) {
    p.Append(m);
    sum += m;
  }
  p.SetSum(sum);
  SubstrRestrHybrid r;
  r.Set(p, atoms);
  return r;
}

// A pattern with every atom-type kind, a charge, a radical and bonds with
// one and with several bits.
DrafoSubstr RichPattern() {
  // The seven atoms have indices 0 to 6, so 7 is the first index outside; the failing restriction
  // below relies on this. Atom 6 is an explicit hydrogen on atom 0, which the round trip counts
  // again.
  DrafoSubstr p;
  p.SetName("rich pattern");
  p.AddAtom(AtomTypeStd("C", 0, 0));
  p.AddAtom(AtomTypeStd("N", 0, 1));
  p.AddAtom(AtomTypeAny());
  AtomTypeMulti multi;
  multi.Append(Atom("O", 0, 0));
  multi.Append(Atom("S", 0, 0));
  p.AddAtom(multi);
  p.AddAtom(AtomTypeMs(AtomTypeMs::kHetero, 0, 0));
  p.AddAtom(AtomTypeStd("C", 1, 0));
  p.AddAtom(AtomTypeStd("H", 0, 0));
  p.AddBond(0, 1, BondType(1));
  p.AddBond(1, 2, BondType(1 | 2));
  p.AddBond(2, 3, BondType(8));
  p.AddBond(3, 4, BondType(2 | 4 | 8));
  p.AddBond(4, 5, BondType(4));
  p.AddBond(0, 6, BondType(1));
  p.SetCoord2D(0, Coord2D{1.5, -2.25});
  return p;
}

// Returns the text of any kind of substructure through its virtual or inherited Write, without
// looking at the stream state.
std::string Written(const Substructure& s) {
  std::ostringstream os;
  s.Write(os);
  return os.str();
}

TEST(SubstructureRestrictions, ExampleLinesAreWrittenExactly) {
  RingSubstr ring(Interval(6, 6));
  ring.PushRestriction(RingRestriction({3, 0}, true, Interval(5, 6)));
  // The first restriction line gives the number of atoms before the atoms, in ascending order
  // although they were set as 3, 0. The second gives the switch and the sizes.
  EXPECT_EQ(Written(ring), "[6;6]\nM  #SUBSTRRESTR  1\nM  SUBSTRRESTR  RING 2 0 3 \nM  true [5;6]\n");
  BranchSubstr branch;
  branch.PushRestriction(DistanceRestriction(0, 4, Interval(0, 3)));
  branch.PushRestriction(HybridRestriction({2}, {2, 1, 1}));
  const std::string text = Written(branch);
  // HYBRID 1 2 means one atom, atom 2, and the line after it three parts: 2, 1 and 1. The search
  // for this piece leaves the text in front of the block open.
  EXPECT_NE(text.find("M  #SUBSTRRESTR  2\nM  SUBSTRRESTR  DIST 0 4 [0;3]\nM  SUBSTRRESTR  HYBRID 1 2 \nM  3 2 1 1 \n"),
            std::string::npos)
      << text;
  EXPECT_EQ(RingRestriction({0, 3}, true, Interval(5, 6)).ToString(), "atoms 0, 3 must lie on rings of size 5-6");
  EXPECT_EQ(DistanceRestriction(0, 4, Interval(0, 3)).ToString(), "distance at most 3 between atoms 0 and 4");
  EXPECT_EQ(Written(RingSubstr(Interval(3, 3))), "[3;3]\n") << "no restrictions, no lines";
}

TEST(SubstructureRestrictions, EqualityAndAtomRemoval) {
  EXPECT_TRUE(DistanceRestriction(4, 1, Interval(1, 2)) == DistanceRestriction(1, 4, Interval(1, 2)));
  EXPECT_TRUE(RingRestriction({3, 0}, true, Interval(5, 6)) == RingRestriction({0, 3}, true, Interval(5, 6)));
  SubstrRestrNeighb neighb;
  neighb.Set(RingSubstr(Interval(5, 6)), Interval(0, 1), Interval(1, 1), {0, 3});
  // Comparing through the base type checks that restrictions of different kinds are unequal, even
  // with the same atoms and the same ring sizes.
  const SubstrRestr& asRestriction = neighb;
  EXPECT_FALSE(RingRestriction({0, 3}, true, Interval(5, 6)) == asRestriction);
  SubstrRestrDistance d = DistanceRestriction(1, 4, Interval(1, 2));
  // Atoms above the removed one move down by one, so end 4 becomes 3 while end 1 stays.
  d.AtomRemoved(2);
  EXPECT_EQ(d.AtomB(), 3);
  RingSubstr owner(Interval(3, 8));
  owner.PushRestriction(RingRestriction({1, 3}, true, Interval(5, 6)));
  owner.PushRestriction(RingRestriction({2, 4}, true, Interval(5, 6)));
  // The restriction on 2 and 4 names the removed atom and goes with it. The one on 1 and 3
  // survives as 1 and 2.
  owner.RemoveAtom(2);
  ASSERT_EQ(owner.Restrictions().size(), 1u);
  EXPECT_TRUE(*owner.Restrictions()[0] == RingRestriction({1, 2}, true, Interval(5, 6)));
  // Half the ring size, rounded up: 5 and 6 both give 3.
  EXPECT_EQ(RingSubstr(Interval(5, 5)).Diameter(), 3);
  EXPECT_EQ(RingSubstr(Interval(6, 6)).Diameter(), 3);
}

TEST(DrafoSubstrIO, RoundTripKeepsEveryKindAndRestriction) {
  DrafoSubstr p = RichPattern();
  p.PushRestriction(RingRestriction({0, 1}, false, Interval(5, Interval::kInfinity)));
  p.PushRestriction(DistanceRestriction(0, 5, Interval(2, 4)));
  p.PushRestriction(HybridRestriction({0}, {2, 1, 1}));
  // A nested drawn neighbour with its own restriction block.
  DrafoSubstr nested = RichPattern();
  nested.PushRestriction(DistanceRestriction(1, 3, Interval(1, 2)));
  SubstrRestrNeighb neighb;
  neighb.Set(nested, Interval(1, 3), Interval(0, 2), {2});
  p.PushRestriction(neighb);
  SubstrRestrNeighb ringNeighb;
  ringNeighb.Set(RingSubstr(Interval(5, 7)), Interval(0, 0), Interval(1, Interval::kInfinity), {0});
  p.PushRestriction(ringNeighb);

  // The added line shows whether Read takes a line too many. It also keeps the stream from
  // reaching its end, so good() can be asked for below.
  const std::string text = Written(p) + "next line\n";
  EXPECT_NE(text.find("\nM  M  #SUBSTRRESTR  1\n"), std::string::npos) << "nested block prefixed twice";
  std::istringstream is(text);
  DrafoSubstr back;
  back.Read(is);
  ASSERT_TRUE(is.good()) << text;
  // The name is checked apart from the equality, here and in the failing cases further down.
  EXPECT_TRUE(back.IsEqual(p)) << text;
  EXPECT_EQ(back.Name(), "rich pattern");
  EXPECT_EQ(back.HydrogenNeighbours(0), 1);
  EXPECT_FALSE(back.RestrictionsDropped());
  std::string rest;
  std::getline(is, rest);
  EXPECT_EQ(rest, "next line");
  // Written again, the text is the same.
  EXPECT_EQ(Written(back), Written(p));
}

TEST(DrafoSubstrIO, HeaderNamesAreCutOrReplaced) {
  struct Case {
    std::string name;
    std::string firstLine;
  };
  // A name is cut at 80 characters, the length of a molfile header line. Names with a marker that
  // delimits records in the related file formats become a question mark as a whole, wherever the
  // marker stands, as x$RXN shows.
  const std::vector<Case> cases = {
      {std::string(100, 'x'), std::string(80, 'x')},
      {"a$$$$b", "?"},
      {"$MDL", "?"},
      {"x$RXN", "?"},
      {"$RDFILE 1", "?"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    DrafoSubstr p = RichPattern();
    p.SetName(c.name);
    std::istringstream is(Written(p));
    std::string line;
    std::getline(is, line);
    EXPECT_EQ(line, c.firstLine);
  }
  std::ostringstream os;
  // An empty pattern cannot be written; the failure shows in the stream state and not as an
  // exception.
  DrafoSubstr().Write(os);
  EXPECT_TRUE(os.bad()) << "a molfile needs an atom";
}

// A plain molfile body of two atoms; lines are given whole.
std::string Molfile(const std::vector<std::string>& atomLines, const std::vector<std::string>& bondLines,
                    const std::vector<std::string>& tail, const std::string& counts = "") {
  // Three header lines come before the counts line: name, program and an empty comment.
  std::string text = "name\n  prog\n\n";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3zu%3zu  0  0  0  0            999 V2000\n", atomLines.size(), bondLines.size());
  // A caller may pass its own counts line to contradict the atom and bond lines that follow.
  text += counts.empty() ? std::string(buf) : counts + "\n";
  for (const auto& l : atomLines) text += l + "\n";
  for (const auto& l : bondLines) text += l + "\n";
  for (const auto& l : tail) text += l + "\n";
  return text;
}

// The failing and field tests cut these lines by position. Counted from 0, the element symbol
// starts at 31, the charge code at 36 and the hydrogen field at 42, each three characters wide.
const std::string kC = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0";
const std::string kO = "    1.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0";

TEST(DrafoSubstrIO, FailingInputsLeaveTheTargetUnchanged) {
  const std::string bond = "  1  2  1  0  0  0  0";
  // Each text breaks one rule of the format. In the $RXN case substr(5) removes the name and its
  // line end, so the marker becomes the first line. In the column 6 case the decimal point is
  // moved one place to the left. A CHG line takes one to eight entries, so counts of 0 and 9 both
  // fail.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"header of 81", std::string(81, 'n') + "\n\n\n" + Molfile({kC}, {}, {}).substr(11)},
      {"header with $RXN", "$RXN\n" + Molfile({kC}, {}, {}).substr(5)},
      {"negative atom count", Molfile({kC}, {}, {}, " -1  0  0  0  0  0            999 V2000")},
      {"negative bond count", Molfile({kC}, {}, {}, "  1 -1  0  0  0  0            999 V2000")},
      {"atom line of 50", Molfile({kC.substr(0, 50)}, {}, {})},
      {"no point in column 6", Molfile({"   0.00000" + kC.substr(10)}, {}, {})},
      {"unknown element", Molfile({kC.substr(0, 31) + "Xx " + kC.substr(34)}, {}, {})},
      {"charge code 8", Molfile({kC.substr(0, 36) + "  8" + kC.substr(39)}, {}, {})},
      {"bond code 5", Molfile({kC, kO}, {"  1  2  5  0  0  0  0"}, {})},
      {"bond to atom 3 of 2", Molfile({kC, kO}, {"  1  3  1  0  0  0  0"}, {})},
      {"self bond", Molfile({kC, kO}, {"  1  1  1  0  0  0  0"}, {})},
      {"duplicate bond", Molfile({kC, kO}, {bond, "  2  1  1  0  0  0  0"}, {})},
      {"CHG count 9", Molfile({kC, kO}, {bond}, {"M  CHG  9   1   1"})},
      {"CHG count 0", Molfile({kC, kO}, {bond}, {"M  CHG  0"})},
      {"CHG short", Molfile({kC, kO}, {bond}, {"M  CHG  2   1   1"})},
      {"CHG value 16", Molfile({kC, kO}, {bond}, {"M  CHG  1   1  16"})},
      {"CHG atom 3", Molfile({kC, kO}, {bond}, {"M  CHG  1   3   1"})},
      {"RAD value 4", Molfile({kC, kO}, {bond}, {"M  RAD  1   1   4"})},
      {"END with blanks after a property", Molfile({kC, kO}, {bond}, {"M  CHG  1   1   1", "M  END  "})},
      {"BOND_TYPE atom 9", Molfile({kC, kO}, {bond}, {"M  BOND_TYPE 1 9 (si,do)"})},
      {"atom type line before CHG", Molfile({kC, kO}, {bond}, {"M    1 ANY_TYPE  ", "M  CHG  1   2   1"})},
      {"truncated", Molfile({kC, kO}, {bond}, {}).substr(0, 60)},
  };
  for (const auto& [name, text] : cases) {
    DrafoSubstr target = RichPattern();
    // The copy is what the target must still equal after the failed read, so nothing read before
    // the error may show in it.
    const DrafoSubstr before = target;
    std::istringstream is(text);
    target.Read(is);
    EXPECT_TRUE(is.bad()) << name;
    EXPECT_TRUE(target.IsEqual(before)) << name;
    EXPECT_EQ(target.Name(), "rich pattern") << name;
  }
}

TEST(DrafoSubstrIO, ReaderFieldRules) {
  // Charge code 4 reads as 0, code 3 as +1; hydrogen field 3 adds two H.
  const std::string charged = kC.substr(0, 36) + "  4" + kC.substr(39);
  // Charge codes count down from 4, so 3 means 4 - 3 = +1. The hydrogen field holds the number
  // plus one, so 3 means two hydrogens.
  const std::string plus = kO.substr(0, 36) + "  3" + kO.substr(39, 3) + "  3" + kO.substr(45);
  std::istringstream is(
      Molfile({charged, plus}, {"  1  2  2  0  0  0  0"}, {"M  RAD  1   1   2", "M  ISO  1   1  13", "tail"}));
  // The plain molfile reader: the restriction reader behind it would take
  // every "M  " line.
  PatternGraph p;
  MolfileIODrafoSubstr reader;
  ASSERT_TRUE(reader.Read(p, is));
  ASSERT_FALSE(is.fail());
  // Two atom lines and the two hydrogens of the oxygen, which take indices 2 and 3.
  ASSERT_EQ(p.AtomCount(), 4);
  EXPECT_EQ(p.GetAtom(0).Charge(), 0);
  EXPECT_EQ(p.GetAtom(0).MinRadical(), 1) << "a doublet reads as radical";
  EXPECT_EQ(p.GetAtom(1).Charge(), 1);
  EXPECT_TRUE(p.GetAtom(2).IsHydrogen());
  EXPECT_EQ(p.HydrogenNeighbours(1), 2);
  EXPECT_EQ(p.Neighbours(1), (std::vector<int>{2, 3, 0})) << "hydrogens of the atom line come before the bond";
  EXPECT_EQ(p.GetBond(0, 1).Bits(), BondType::kDouble);
  std::string line;
  std::getline(is, line);
  EXPECT_EQ(line, "M  ISO  1   1  13") << "an unhandled property key ends the block and stays";

  // CRLF line ends read the same.
  std::string crlf;
  for (char c : Molfile({kC, kO}, {"  1  2  1  0  0  0  0"}, {"M  CHG  1   2  -1", "M  END"})) {
    // Puts a carriage return before each line feed and leaves the rest of the text as it is.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::istringstream is2(crlf);
  DrafoSubstr q;
  q.Read(is2);
  ASSERT_FALSE(is2.fail());
  // Atom numbers in the text start at 1, so the charge given to atom 2 belongs to index 1.
  EXPECT_EQ(q.GetAtom(1).Charge(), -1);
}

TEST(DrafoSubstrIO, TwelveChargesTakeTwoLines) {
  DrafoSubstr p;
  for (int i = 0; i < 12; ++i) p.AddAtom(AtomTypeStd("N", 0, 1));
  const std::string text = Written(p);
  // One CHG line holds at most eight entries, so twelve charges split into 8 and 4 and the second
  // line goes on with atom 9.
  EXPECT_NE(text.find("\nM  CHG  8   1   1   2   1"), std::string::npos);
  EXPECT_NE(text.find("\nM  CHG  4   9   1  10   1  11   1  12   1\n"), std::string::npos);
  std::istringstream is(text);
  DrafoSubstr back;
  back.Read(is);
  EXPECT_TRUE(back.IsEqual(p));
}

TEST(DrafoSubstrIO, BadRestrictionBlocksAreDroppedVisibly) {
  const std::string body = Written(RichPattern());
  // One bad line costs the whole block. In the first case the block announces two restrictions and
  // has one, and the line behind it must not be taken for the second. In the hybrid case 2 1 2
  // means two parts, 1 and 2, in rising order.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"count too large", "M  #SUBSTRRESTR  2\nM  SUBSTRRESTR  DIST 0 1 [1;2]\n"},
      {"syntax error", "M  #SUBSTRRESTR  1\nM  SUBSTRRESTR  DIST 0 x [1;2]\n"},
      {"atom outside", "M  #SUBSTRRESTR  1\nM  SUBSTRRESTR  DIST 0 7 [1;2]\n"},
      {"ring size 2", "M  #SUBSTRRESTR  1\nM  SUBSTRRESTR  RING 1 0 \nM  true [2;6]\n"},
      {"hybrid out of order", "M  #SUBSTRRESTR  1\nM  SUBSTRRESTR  HYBRID 1 0 \nM  2 1 2 \n"},
      {"equal atoms", "M  #SUBSTRRESTR  1\nM  SUBSTRRESTR  DIST 2 2 [1;1]\n"},
      {"unknown kind", "M  #SUBSTRRESTR  1\nM  SUBSTRRESTR  FOO 1 0\n"},
  };
  for (const auto& [name, block] : cases) {
    std::istringstream is(body + block + "after\n");
    DrafoSubstr p;
    p.Read(is);
    // The stream stays usable because the pattern itself was read. RestrictionsDropped is the only
    // sign that something is missing, so callers have to ask for it.
    EXPECT_FALSE(is.fail()) << name;
    EXPECT_TRUE(p.Restrictions().empty()) << name;
    EXPECT_TRUE(p.RestrictionsDropped()) << name;
    std::string line;
    std::getline(is, line);
    EXPECT_EQ(line, "after") << name;
  }
  // Both lines describe the same restriction, as the order of the ends does not count. Unlike the
  // errors above, a duplicate throws, and it throws a const char*, which a handler for
  // std::exception does not catch.
  std::istringstream dup(body + "M  #SUBSTRRESTR  2\nM  SUBSTRRESTR  DIST 0 1 [1;2]\nM  SUBSTRRESTR  DIST 1 0 [1;2]\n");
  DrafoSubstr p;
  EXPECT_THROW(p.Read(dup), const char*);
}

TEST(SubstructureFactory, ReadsAndWritesEveryKind) {
  BruttoFormula f;
  f.Append("H", 5);
  f.Append("C", 2);
  const RingSubstr ring(Interval(5, 6));
  const BranchSubstr branch(f);
  const DrafoSubstr drawn = RichPattern();
  // Working through base pointers, the loop never tells the reader which kind to expect; the
  // reader has to learn it from the text.
  for (const Substructure* s : std::vector<const Substructure*>{&ring, &branch, &drawn}) {
    std::ostringstream os;
    // Writer and reader are separate objects, so the index the reader ends with can come only from
    // the text.
    SubstructureFactory writer;
    writer.Write(os, *s);
    std::istringstream is(os.str());
    SubstructureFactory reader;
    reader.Read(is);
    ASSERT_FALSE(is.fail()) << os.str();
    ASSERT_NE(reader.Current(), nullptr);
    EXPECT_TRUE(*reader.Current() == *s) << os.str();
    EXPECT_EQ(reader.CurrentIndex(), writer.CurrentIndex());
  }
  std::istringstream unknown("SOME_SUB\n");
  SubstructureFactory reader;
  reader.Read(unknown);
  EXPECT_TRUE(unknown.bad());
  // After an unknown kind name the stream is bad and the index is 3.
  EXPECT_EQ(reader.CurrentIndex(), 3);
  // The formula is shown with carbon first although hydrogen was appended first.
  EXPECT_EQ(branch.ToString(true), "subunit C2H5");
  EXPECT_EQ(ring.ToString(false), "rings of size 5-6");
  EXPECT_EQ(drawn.ToString(true), "fragment rich pattern");
}

}  // namespace
}  // namespace karven4
