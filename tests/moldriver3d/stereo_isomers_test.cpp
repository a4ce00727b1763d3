// Stereoisomers from the constitution: counts and centres against the
// literature, the refusal of too many configurations, the counter hook and
// the stop through the status word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kbf/kbf_molecule.h"
#include "moldriver/stereoclass.h"
#include "moldriver/zugriff.h"
#include "moldriver3d/rdkit_oracle.h"
#include "moldriver3d/stereo_elements.h"

namespace stereo_isomers_test {

using moldriver3d_test::RecordFromSmiles;

// Both the FindStereoIsomers test and the STEREOCLASS test run over these rows, so the two
// interfaces must give the same counts.
struct Case {
  const char* name;
  const char* smiles;
  int isomers;  // the literature's count, mirror images distinct
  int elements; // stereocentres and stereogenic double bonds
};

// Without symmetry n elements give 2^n isomers, as for the aldohexose with 2^4 = 16. Equal halves
// merge configurations: tartaric acid has 2^2 = 4, but RS and SR are one molecule, which leaves 3.
// A row without elements still expects one isomer, the molecule itself.
const Case kCases[] = {
    {"butan-2-ol", "CCC(C)O", 2, 1},
    {"tartaric acid", "OC(=O)C(O)C(O)C(=O)O", 3, 2},
    {"2,3-dichlorobutane", "CC(Cl)C(Cl)C", 3, 2},
    {"but-2-ene", "CC=CC", 2, 1},
    {"hexa-2,4-diene", "CC=CC=CC", 3, 2},
    {"1,2-dimethylcyclohexane", "CC1CCCCC1C", 3, 2},
    {"1,4-dimethylcyclohexane", "CC1CCC(C)CC1", 2, 2},
    {"1,3-dimethylcyclobutane", "CC1CC(C)C1", 2, 2},
    {"2,3,4-trihydroxyglutaric acid", "OC(=O)C(O)C(O)C(O)C(=O)O", 4, 3},
    {"aldohexose", "O=CC(O)C(O)C(O)C(O)CO", 16, 4},
    {"inositol", "OC1C(O)C(O)C(O)C(O)C1O", 9, 6},
    {"ethanol", "CCO", 1, 0},
    {"cyclohexene (no double bond in a small ring)", "C1CC=CCC1", 1, 0},
    {"cyclooctene (a ring of eight keeps both)", "C1CCCC=CCC1", 2, 1},
    {"propene (two hydrogens on one end)", "CC=C", 1, 0},
    {"pentan-3-ol (two equal branches)", "CCC(O)CC", 1, 0},
    {"2-methylbutan-2-ol", "CCC(C)(C)O", 1, 0},
};

// The check is an EXPECT because ASSERT macros need a function returning void. After a failed
// parse the test therefore goes on with whatever m holds.
Molecule Record(const char* smiles) {
  Molecule m;
  EXPECT_TRUE(RecordFromSmiles(smiles, m)) << smiles;
  return m;
}

TEST(StereoIsomers, CountsAgreeWithTheLiterature) {
  for (const Case& c : kCases) {
    const Molecule m = Record(c.smiles);
    moldriver3d::StereoIsomers found;
    ASSERT_EQ(moldriver3d::FindStereoIsomers(m, found, nullptr), moldriver3d::kStereoDone) << c.name;
    EXPECT_EQ(static_cast<int>(found.parities.size()), c.isomers) << c.name;
    EXPECT_EQ(static_cast<int>(found.elements.size()), c.elements) << c.name;
    // Distinct parity vectors, one entry per element.
    for (size_t i = 0; i < found.parities.size(); ++i) {
      // For ethanol this means one parity vector of length zero, not an empty list of vectors.
      EXPECT_EQ(found.parities[i].size(), found.elements.size()) << c.name;
      // Comparing each pair once catches a duplicate that stands in for a lost isomer, which the
      // count alone would let pass.
      for (size_t j = 0; j < i; ++j) EXPECT_NE(found.parities[i], found.parities[j]) << c.name;
    }
  }
}

// Merging equivalent configurations has to follow the bonds and not the atom indices. Each SMILES
// here numbers the atoms of a kCases molecule differently and must reach the same count.
TEST(StereoIsomers, TheCountDoesNotDependOnTheAtomOrder) {
  // The same constitutions written from other ends.
  const std::vector<std::pair<const char*, int>> cases = {
      {"O=C(O)C(O)C(O)C(O)C(O)=O", 4},  // trihydroxyglutaric acid
      {"OCC(O)C(O)C(O)C(O)C=O", 16},    // aldohexose
      {"C1(O)C(O)C(O)C(O)C(O)C1O", 9},  // inositol
      {"C1CC(C)CCC1C", 2},              // 1,4-dimethylcyclohexane
      {"ClC(C)C(C)Cl", 3},              // 2,3-dichlorobutane
  };
  for (const auto& [smiles, isomers] : cases) {
    moldriver3d::StereoIsomers found;
    ASSERT_EQ(moldriver3d::FindStereoIsomers(Record(smiles), found, nullptr), moldriver3d::kStereoDone) << smiles;
    EXPECT_EQ(static_cast<int>(found.parities.size()), isomers) << smiles;
  }
}

TEST(StereoIsomers, MoreThanTwelveCandidatesAreRefusedAsMemory) {
  // An open-chain aldose of fifteen carbons: thirteen centres, 2^13 configurations.
  std::string smiles = "O=C";
  // Only the carbons added in this loop are centres: the aldehyde carbon has three neighbours and
  // the closing CH2OH carbon has two equal hydrogens. That makes 1 + 13 + 1 = 15 carbons with 13
  // candidates.
  for (int i = 0; i < 13; ++i) smiles += "C(O)";
  smiles += "CO";
  const Molecule m = Record(smiles.c_str());
  EXPECT_EQ(moldriver3d::CandidateStereoElements(m).size(), 13u);
  moldriver3d::StereoIsomers found;
  EXPECT_EQ(moldriver3d::FindStereoIsomers(m, found, nullptr), moldriver3d::kStereoTooMany);
  ZUGRIFF driver;
  const auto stereo = driver.NewStereo(1);
  Molecule copy = m;
  ASSERT_EQ(stereo->init(copy), 0);
  EXPECT_EQ(stereo->generate(), STEREOCLASS::kTooManyCenters);
  // A refused generation leaves a count of zero, so a loop over the isomers does nothing.
  EXPECT_EQ(stereo->no_of_isomers(), 0);
  // Twelve centres are enumerated.
  smiles = "O=C";
  for (int i = 0; i < 12; ++i) smiles += "C(O)";
  smiles += "CO";
  Molecule twelve = Record(smiles.c_str());
  // The object that has just refused thirteen centres is used again, so the refusal must not
  // outlast a new init.
  ASSERT_EQ(stereo->init(twelve), 0);
  EXPECT_EQ(stereo->generate(), 0);
  // All 2^12 = 4096 configurations count, since the two chain ends differ and nothing merges.
  EXPECT_EQ(stereo->no_of_isomers(), 4096);
}

TEST(Stereoclass, CentresCountsAndTheCounterHook) {
  for (const Case& c : kCases) {
    ZUGRIFF driver;
    std::vector<int> reported;
    driver.GetSTM() = [&](int n) { reported.push_back(n); };
    const auto stereo = driver.NewStereo(1);
    Molecule m = Record(c.smiles);
    ASSERT_EQ(stereo->init(m), 0) << c.name;
    ASSERT_EQ(stereo->generate(), 0) << c.name;
    EXPECT_EQ(stereo->no_of_isomers(), c.isomers) << c.name;
    EXPECT_EQ(stereo->no_of_centers(), c.elements) << c.name;
    // Once per isomer, counting up.
    ASSERT_EQ(static_cast<int>(reported.size()), c.isomers) << c.name;
    // The hook gets a running number that starts at 1, so the aldohexose must report 1 to 16 in
    // order.
    for (size_t k = 0; k < reported.size(); ++k) EXPECT_EQ(reported[k], static_cast<int>(k) + 1) << c.name;
    int marked = 0;
    // The loop covers the hydrogen points after the heavy atoms, so a mark set wrongly on a
    // hydrogen would also enter the count.
    for (int p = 0; p < static_cast<int>(m.atomC() + m.hydrogenC()); ++p) marked += stereo->is_center(p) > 0;
    for (int k = 0; k < stereo->no_of_centers(); ++k) {
      const int point = stereo->descriptors[k].point;
      EXPECT_GT(stereo->is_center(point), 0) << c.name;
      // The descriptors exist after generate, but their texts stay empty; the labels are read only
      // after a call of cip.
      EXPECT_STREQ(stereo->descriptors[k].text, "") << c.name;
    }
    // A centre marks its atom, a double bond both of its atoms.
    EXPECT_GE(marked, c.elements) << c.name;
    // But-2-ene reaches the upper bound with two marked atoms for one element. For rows without
    // elements both bounds are zero, so no point may be marked.
    EXPECT_LE(marked, 2 * c.elements) << c.name;
  }
}

TEST(Stereoclass, CentresSitOnTheRightAtoms) {
  ZUGRIFF driver;
  const auto stereo = driver.NewStereo(1);
  // Butan-2-ol: atom 2 alone; 1,4-dimethylcyclohexane: the ring atoms 1 and 4; but-2-ene: atoms 1 and 2.
  const std::vector<std::pair<const char*, std::vector<int>>> cases = {
      {"CCC(C)O", {2}}, {"CC1CCC(C)CC1", {1, 4}}, {"CC=CC", {1, 2}}, {"OC(=O)C(O)C(O)C(O)C(=O)O", {3, 5, 7}}};
  // Indices count the heavy atoms from 0 in SMILES order. In the last case atom 5 is marked too,
  // although its two carbon branches have the same constitution and can differ only in
  // configuration. One object serves all four cases, so marks of an earlier molecule must not
  // survive.
  for (const auto& [smiles, centres] : cases) {
    Molecule m = Record(smiles);
    ASSERT_EQ(stereo->init(m), 0);
    ASSERT_EQ(stereo->generate(), 0);
    std::vector<int> marked;
    for (int a = 0; a < static_cast<int>(m.atomC()); ++a) {
      if (stereo->is_center(a) > 0) marked.push_back(a);
    }
    EXPECT_EQ(marked, centres) << smiles;
  }
}

TEST(Stereoclass, StatusWordOneFromTheSecondCallStopsWithMinusSeven) {
  ZUGRIFF driver;
  int calls = 0;
  driver.GetSTM() = [&](int) {
    // The hook itself raises the stop, from inside generate, while the second isomer is being
    // reported.
    if (++calls == 2) driver.GetFLAG().store(ZUGRIFF::kStopStereo);
  };
  const auto stereo = driver.NewStereo(1);
  Molecule m = Record("O=CC(O)C(O)C(O)C(O)CO");
  const Molecule before = m;
  ASSERT_EQ(stereo->init(m), 0);
  EXPECT_EQ(stereo->generate(), STEREOCLASS::kStopped);
  // No third report may follow the stop; an undisturbed run would make 16.
  EXPECT_EQ(calls, 2);
  // A stopped run keeps no partial result: the two isomers already reported are dropped, together
  // with the centres and the descriptor array.
  EXPECT_EQ(stereo->no_of_isomers(), 0);
  EXPECT_EQ(stereo->no_of_centers(), 0);
  EXPECT_EQ(stereo->descriptors, nullptr);
  // The molecule is as it was.
  ASSERT_EQ(m.atomC(), before.atomC());
  ASSERT_EQ(m.hydrogenC(), before.hydrogenC());
  for (int i = 0; i < static_cast<int>(m.atomC()); ++i) {
    EXPECT_EQ(m.atom(i).h, before.atom(i).h);
    for (int j = 0; j < static_cast<int>(m.atomC()); ++j) EXPECT_EQ(m.Ctab(i, j).order, before.Ctab(i, j).order);
  }
  EXPECT_FALSE(m.has3D());
  // A stop left in the status word does not stop the next generation.
  driver.GetSTM() = nullptr;
  // There is no new init here, so the object must still know its molecule after a stop. The empty
  // hook also shows that generate runs without a counter.
  EXPECT_EQ(stereo->generate(), 0);
  EXPECT_EQ(stereo->no_of_isomers(), 16);
}

}  // namespace stereo_isomers_test
