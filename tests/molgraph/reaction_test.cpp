// Reaction records from reaction files and the charge and radical sums the
// callers sort them by.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "molgraph/reaction.h"
#include "search_test_helpers.h"

namespace karven4 {
namespace {

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string,
// which is why tests check the text before relying on it.
std::string ReadFile(const std::string& name) {
  std::ifstream in(std::string(KARVEN_TEST_DATA) + "/rxn/" + name, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

// Expects LF text; a line that already ended in CRLF would get a second carriage return.
std::string WithCrlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// One Reaction is reused for all reads and copied after each success. The loop ends at the first
// failed read, so the stream is left in a failed state for the caller to inspect.
std::vector<Reaction> ReadAll(std::istream& is) {
  std::vector<Reaction> out;
  Reaction r;
  while (is >> r) out.push_back(r);
  return out;
}

struct ExpectedReaction {
  const char* name;
  int atoms;
  int productBonds;
  bool ionisation;
  bool fragmentation;
};

TEST(Reaction, ThreeRecordsInSequenceWithLfOrCrlf) {
  // The second record has an empty name, which must neither be taken for the end of the file nor
  // filled with the name before it.
  const ExpectedReaction expected[] = {
      {"C ionised", 1, 0, true, false}, {"", 1, 0, true, false}, {"C+.-C cleaved", 2, 0, false, true}};
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "CRLF" : "LF");
    const std::string text = ReadFile("three.rxn");
    ASSERT_FALSE(text.empty());
    // Both passes share the expected values, so a carriage return left in a name or a count column
    // would show up in the CRLF pass.
    std::istringstream is(crlf ? WithCrlf(text) : text);
    const std::vector<Reaction> reactions = ReadAll(is);
    ASSERT_EQ(reactions.size(), 3u);
    EXPECT_TRUE(is.fail());
    for (size_t k = 0; k < 3; ++k) {
      const Reaction& r = reactions[k];
      EXPECT_EQ(r.Name(), expected[k].name);
      EXPECT_EQ(r.Educt().AtomCount(), expected[k].atoms);
      EXPECT_EQ(r.Product().AtomCount(), expected[k].atoms);
      EXPECT_EQ(r.Product().BondCount(), expected[k].productBonds);
      EXPECT_EQ(r.IsIonisation(), expected[k].ionisation) << k;
      EXPECT_EQ(r.IsFragmentation(), expected[k].fragmentation) << k;
    }
    // The atoms themselves came through: the cleavage educt is C+. bonded to C.
    const DrafoSubstr& educt = reactions[2].Educt();
    EXPECT_EQ(std::string(educt.GetAtom(0).Symbol()), "C");
    EXPECT_EQ(educt.GetAtom(0).Charge(), 1);
    EXPECT_EQ(educt.GetAtom(0).MinRadical(), 1);
    EXPECT_EQ(educt.GetAtom(1).Charge(), 0);
    EXPECT_EQ(educt.GetBond(0, 1).Bits(), BondType::kSingle);
    EXPECT_EQ(reactions[2].Product().GetAtom(1).MinRadical(), 1);
    EXPECT_EQ(std::string(reactions[1].Educt().GetAtom(0).Symbol()), "O");
  }
}

TEST(Reaction, AtomCountMismatchFailsAndKeepsTheOldValue) {
  std::istringstream good(ReadFile("three.rxn"));
  Reaction r;
  ASSERT_TRUE(good >> r);
  ASSERT_EQ(r.Name(), "C ionised");
  std::istringstream bad(ReadFile("mismatch.rxn"));
  ASSERT_FALSE(bad.str().empty());
  bad >> r;
  // A mismatch between educt and product must set badbit; failbit alone, as at a plain end of
  // input, would not satisfy this.
  EXPECT_TRUE(bad.bad());
  EXPECT_EQ(r.Name(), "C ionised");
  EXPECT_EQ(r.Educt().AtomCount(), 1);
  // The stored product still has the charge from the good record, so the failed read did not
  // replace one side of the reaction alone.
  EXPECT_EQ(r.Product().GetAtom(0).Charge(), 1);
}

TEST(Reaction, DamagedRecordsFailAndKeepTheOldValue) {
  const std::string text = ReadFile("three.rxn");
  // Searching from index 1 steps over the marker that opens the file and finds the start of the
  // second record.
  const size_t second = text.find("$RXN", 1);
  ASSERT_NE(second, std::string::npos);
  const std::string first = text.substr(0, second);
  // The product's molfile comes after the educt's, so the last $MOL in the record is the
  // product's.
  const size_t productMol = first.rfind("$MOL");
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty stream", ""},
      {"header only", "$RXN\n\n\nname\n  1  1\n"},
      {"educt without its atom line", first.substr(0, first.find("V2000\n") + 6)},
      {"product missing", first.substr(0, productMol)},
      {"product without its atom line", first.substr(0, first.rfind("V2000\n") + 6)},
      {"atom count column not a number", [&] {
         std::string t = first;
         // The replacement is as wide as the column, three characters, so the later fixed-width
         // columns stay in place and just the atom count is unreadable.
         t.replace(t.find("  1  0  0"), 3, "  x");
         return t;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target starts with a nitrogen pattern and its own name, so a partly stored record would
    // be visible.
    Reaction r(testing::Pattern({"N"}, {}), testing::Pattern({"N"}, {}));
    r.SetName("kept");
    std::istringstream is(c.text);
    is >> r;
    EXPECT_TRUE(is.fail() || is.bad());
    EXPECT_EQ(r.Name(), "kept");
    EXPECT_EQ(std::string(r.Educt().GetAtom(0).Symbol()), "N");
  }
}

TEST(Reaction, EveryCutOfAFileGivesWholeReactionsOnly) {
  // A file cut anywhere: what is read is a prefix of the records, each whole,
  // and the reaction that failed keeps its value.
  const std::string text = ReadFile("three.rxn");
  std::istringstream whole(text);
  const std::vector<Reaction> all = ReadAll(whole);
  ASSERT_EQ(all.size(), 3u);
  // Steps of 7 place the cuts at varying points within the lines, beginning with the empty text.
  // The whole text is among them when its length is a multiple of 7.
  for (size_t cut = 0; cut <= text.size(); cut += 7) {
    std::istringstream is(text.substr(0, cut));
    std::vector<Reaction> read;
    Reaction r;
    r.SetName("before");
    while (is >> r) read.push_back(r);
    ASSERT_LE(read.size(), all.size()) << cut;
    for (size_t k = 0; k < read.size(); ++k) {
      EXPECT_EQ(read[k].Name(), all[k].Name()) << cut;
      EXPECT_TRUE(read[k].Educt().IsEqual(all[k].Educt())) << cut;
      EXPECT_EQ(read[k].Product().AtomCount(), all[k].Product().AtomCount()) << cut;
    }
    // The last failed read must leave r equal to the last good record, or to its starting name
    // when the cut came before the first record was complete.
    EXPECT_EQ(r.Name(), read.empty() ? "before" : read.back().Name()) << cut;
  }
}

TEST(Reaction, EductWithoutAtomsSetsBad) {
  // Both molfiles are well formed with zero atoms and zero bonds. Their counts agree, so the atom
  // count mismatch cannot be what sets badbit.
  const std::string empty =
      "\n  test\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n";
  const std::string record = "$RXN\n\n\nnone\n  1  1\n$MOL\n" + empty + "$MOL\n" + empty;
  std::istringstream is(record);
  Reaction r;
  r.SetName("old");
  is >> r;
  EXPECT_TRUE(is.bad());
  EXPECT_EQ(r.Name(), "old");
}

TEST(Reaction, NameLosesOneCarriageReturnOnly) {
  std::string text = ReadFile("three.rxn");
  const size_t nameAt = text.find("C ionised\n");
  ASSERT_NE(nameAt, std::string::npos);
  // The name is 9 characters long, so the two carriage returns land just before its newline. One
  // is removed as part of the line end and the other stays in the name.
  text.insert(nameAt + 9, "\r\r");
  std::istringstream is(text);
  Reaction r;
  ASSERT_TRUE(is >> r);
  EXPECT_EQ(r.Name(), "C ionised\r");
}

TEST(Reaction, ChargeAndRadicalSums) {
  DrafoSubstr educt = testing::Pattern({"C", "O"}, {{0, 1, 1}});
  DrafoSubstr product = testing::Pattern({"C", "O"}, {{0, 1, 1}});
  product.SetAtom(AtomTypeStd("O", 1, 1), 1);
  Reaction ionisation(educt, product);
  EXPECT_EQ(ionisation.EductMaxCharge(), 0);
  // The sums run over all atoms of a side. Carbon adds 0 and the changed oxygen adds 1, so the
  // educt's maxima are 0 and the product's minima are 1, which makes this an ionisation.
  EXPECT_EQ(ionisation.EductMaxRadicals(), 0);
  EXPECT_EQ(ionisation.ProductMinCharge(), 1);
  EXPECT_EQ(ionisation.ProductMinRadicals(), 1);
  EXPECT_TRUE(ionisation.IsIonisation());
  EXPECT_FALSE(ionisation.IsFragmentation());

  educt.SetAtom(AtomTypeAny(), 0);
  Reaction any(educt, product);
  // The unrestricted atom spans charges -3 to 3 and radicals 0 to 1. The neutral oxygen adds 0 to
  // both ends, so the sums equal that atom's own range.
  EXPECT_EQ(any.EductMinCharge(), -3);
  EXPECT_EQ(any.EductMaxCharge(), 3);
  EXPECT_EQ(any.EductMinRadicals(), 0);
  EXPECT_EQ(any.EductMaxRadicals(), 1);
  // Neither neutral nor carrying exactly one charge or radical: not used.
  EXPECT_FALSE(any.IsIonisation());
  EXPECT_FALSE(any.IsFragmentation());
}

TEST(Reaction, CopiesAreDeepAndSelfAssignmentKeepsTheRecord) {
  Reaction a(testing::Pattern({"C", "C"}, {{0, 1, 1}}), testing::Pattern({"C", "C"}, {}));
  a.SetName("split");
  Reaction b(a);
  // Educt() and Name() give writable references, so a copy sharing storage would carry these edits
  // back into a.
  b.Educt().SetAtom(AtomTypeStd("N", 0, 0), 0);
  b.Name() = "other";
  EXPECT_EQ(std::string(a.Educt().GetAtom(0).Symbol()), "C");
  EXPECT_EQ(a.Name(), "split");
  Reaction& self = a;
  // Source and target are one object here; an assignment that cleared its target before copying
  // would lose the name and the bond.
  a = self;
  EXPECT_EQ(a.Name(), "split");
  EXPECT_EQ(a.Educt().BondCount(), 1);
  EXPECT_EQ(a.Product().BondCount(), 0);
}

}  // namespace
}  // namespace karven4
