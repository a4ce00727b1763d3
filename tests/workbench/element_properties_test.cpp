// One element on its three pages: the field tests, the line texts, the isotope and state lists and Apply.
#include "workbench/element_properties.h"

#include <gtest/gtest.h>

#include <sstream>

#include "element_data_fixture.h"
#include "platform/user_messages.h"

namespace {

using element_testing::ElementDataTest;
using Model = ElementPropertiesModel;

// Drives the element page model directly and checks what it returns, the lines it lists and the
// messages it reports. Edit() opens a model on an element of the loaded set, New() on a blank
// record; a test then adds or deletes lines, runs the checks or calls Apply and reads the result
// from element(). Messages pile up in one recorder during a test, so tests clear it before a step
// whose messages they compare as a whole list.
class ElementPropertiesTest : public ElementDataTest {
 protected:
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& e : messages.entries) out.push_back(e.text);
    return out;
  }
  // The result of find() is dereferenced unchecked, so the symbol must be one the loaded set
  // holds.
  Model Edit(const char* symbol) {
    return Model(Model::Mode::kEdit, *program_elements.find(symbol), program_elements, &messages);
  }
  Model New() { return Model(Model::Mode::kNew, ChElemInfo(), program_elements, &messages); }
  RecordingUserMessages messages;
};

// Whether a symbol is taken matters only when adding: the model opened on Cl accepts "C", which
// the set also holds, while the new one refuses both. The form is judged alike in both modes: a
// capital, then at most one small letter. "X" is refused alone but "Xe" passes, so the reserved
// ones are whole symbols and not first letters.
TEST_F(ElementPropertiesTest, SymbolsOfOneOrTwoLettersNotReservedNorTaken) {
  Model fresh = New();
  Model chlorine = Edit("Cl");
  const struct {
    const char* symbol;
    bool edit, add;  // passes when editing an element / when adding one to the set that holds Cl
  } cases[] = {
      {"Cl", true, false}, {"Se", true, true}, {"B", true, true},    {"CL", false, false}, {"cl", false, false},
      {"Abc", false, false}, {"A", false, false}, {"X", false, false}, {"E", false, false}, {"Xe", true, true},
      {"", false, false},  {"1", false, false}, {"C1", false, false}, {"C", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chlorine.IsValidSymbol(c.symbol), c.edit) << c.symbol;
    EXPECT_EQ(fresh.IsValidSymbol(c.symbol), c.add) << c.symbol;
  }
  // A name is one capital followed by small letters only; a second capital, a blank or a digit
  // spoils it.
  for (const char* good : {"Carbon", "Se"}) EXPECT_TRUE(Model::IsValidName(good)) << good;
  for (const char* bad : {"", "carbon", "CArbon", "Car bon", "Carbon2"}) EXPECT_FALSE(Model::IsValidName(bad)) << bad;
}

TEST_F(ElementPropertiesTest, LineTextsReadBackAsTheyWereWritten) {
  // The mass takes ten places with six decimals and the abundance seven with three, so the colons
  // line up: 12.0 gets one leading blank, 1.007825 two and 126.904473 none.
  EXPECT_EQ(Model::IsotopeLine(12.0, 98.93), " 12.000000: 98.930");
  EXPECT_EQ(Model::IsotopeLine(1.007825, 99.989), "  1.007825: 99.989");
  EXPECT_EQ(Model::IsotopeLine(126.904473, 100.0), "126.904473:100.000");
  // The text is given without its leading blank: reading does not depend on the padding, and
  // writing the values again restores it.
  const std::optional<Model::Isotope> iso = Model::ParseIsotopeLine("12.000000: 98.930");
  ASSERT_TRUE(iso.has_value());
  EXPECT_EQ(iso->mass, 12.0);
  EXPECT_EQ(iso->abundance, 98.93);
  EXPECT_EQ(Model::IsotopeLine(iso->mass, iso->abundance), " 12.000000: 98.930");
  // Without the colon the line is refused and no value is guessed.
  EXPECT_FALSE(Model::ParseIsotopeLine("12.0 98.9").has_value());

  // The state's values stand in the order bonds, lone pairs, radicals, charge. The charge carries
  // a sign even at zero, as in "C:+0".
  const struct {
    Model::State state;
    const char* line;
  } states[] = {
      {{4, 0, 0, 0}, "V:4 L:0 R:0 C:+0"}, {{2, 0, 1, -1}, "V:2 L:0 R:1 C:-1"}, {{1, 3, 0, 1}, "V:1 L:3 R:0 C:+1"}};
  for (const auto& s : states) {
    EXPECT_EQ(Model::StateLine(s.state), s.line);
    const std::optional<Model::State> back = Model::ParseStateLine(s.line);
    ASSERT_TRUE(back.has_value()) << s.line;
    // The state read back is compared through its text, which covers all four values at once.
    EXPECT_EQ(Model::StateLine(*back), s.line);
  }
  unsigned r = 0, g = 0, b = 0;
  EXPECT_EQ(Model::ColourText(166, 41, 41), "R:166 G:41 B:41");
  ASSERT_TRUE(Model::ParseColour("R:166 G:41 B:41", &r, &g, &b));
  EXPECT_EQ(r, 166u);
  EXPECT_EQ(g, 41u);
  EXPECT_EQ(b, 41u);
}

TEST_F(ElementPropertiesTest, OpensWithTheElementsDataInListOrder) {
  Model carbon = Edit("C");
  EXPECT_EQ(carbon.common().symbol, "C");
  EXPECT_EQ(carbon.common().name, "Carbon");
  EXPECT_EQ(carbon.common().number, 6u);
  EXPECT_EQ(carbon.common().group, 14u);
  EXPECT_EQ(carbon.common().valency, 4u);
  EXPECT_EQ(carbon.common().colour, "R:64 G:64 B:64");
  EXPECT_EQ(carbon.isotopeLines(), (std::vector<std::string>{" 12.000000: 98.930", " 13.003355:  1.070"}));
  // The lines run by bonds first, and between the two with three bonds the one without a radical
  // comes first.
  EXPECT_EQ(carbon.stateLines(), (std::vector<std::string>{"V:2 L:0 R:1 C:+1", "V:3 L:0 R:0 C:+1",
                                                           "V:3 L:0 R:1 C:+0", "V:4 L:0 R:0 C:+0"}));
  // Carbon's group 14 passes the common check, so the element can be applied unchanged.
  EXPECT_TRUE(carbon.Apply(carbon.common()));
  // A successful Apply reports nothing; messages come from refusals.
  EXPECT_TRUE(Said().empty());
}

TEST_F(ElementPropertiesTest, AddingAnIsotopeReplacesTheLineOfItsMass) {
  Model carbon = Edit("C");
  // The return value is the row of the line, counted from 0. Mass 12.0 is already listed, so row 0
  // gets the new abundance and the list stays at two lines.
  EXPECT_EQ(carbon.AddIsotope(12.0, 98.9), 0);
  EXPECT_EQ(carbon.isotopeLines(), (std::vector<std::string>{" 12.000000: 98.900", " 13.003355:  1.070"}));
  // A mass not yet listed is put in by mass: 14.003242 follows 12 and 13.003355 and lands in row
  // 2.
  EXPECT_EQ(carbon.AddIsotope(14.003242, 0.001), 2);
  EXPECT_EQ(carbon.isotopeLines().size(), 3u);
  // Refused values give -1, one message each, and leave the list alone. Masses of 0.5 and 1000 are
  // out of range, as are abundances of 0 and 100.5.
  EXPECT_EQ(carbon.AddIsotope(0.5, 10.0), -1);
  EXPECT_EQ(carbon.AddIsotope(1000.0, 10.0), -1);
  EXPECT_EQ(carbon.AddIsotope(12.0, 0.0), -1);
  EXPECT_EQ(carbon.AddIsotope(12.0, 100.5), -1);
  EXPECT_EQ(Said(),
            (std::vector<std::string>{"Invalid Weight !", "Invalid Weight !", "Invalid Abund !", "Invalid Abund !"}));
  EXPECT_EQ(carbon.isotopeLines().size(), 3u);
  // The three deletions return 0 while lines are left and -1 once the last one is gone, so the
  // value is not the deleted row: deleting row 2 also gives 0.
  EXPECT_EQ(carbon.DeleteIsotope(2), 0);
  EXPECT_EQ(carbon.DeleteIsotope(0), 0);
  EXPECT_EQ(carbon.DeleteIsotope(0), -1);
  EXPECT_TRUE(carbon.isotopeLines().empty());
}

// 50 and 25: the largest to 100 doubles both; to a sum of 100 they take 2/3 and 1/3 of it.
TEST_F(ElementPropertiesTest, AbundancesScaledToMaximumOrSum) {
  for (const bool toMaximum : {true, false}) {
    // Each round needs its own model, because scaling overwrites the abundances that the other
    // mode starts from.
    Model m = New();
    ASSERT_EQ(m.AddIsotope(79.0, 50.0), 0);
    ASSERT_EQ(m.AddIsotope(81.0, 25.0), 1);
    EXPECT_EQ(m.NormaliseAbundances(toMaximum, 1), 1);
    const double first = toMaximum ? 100.0 : 100.0 * 50.0 / 75.0, second = toMaximum ? 50.0 : 100.0 * 25.0 / 75.0;
    ASSERT_EQ(m.isotopeLines().size(), 2u);
    const auto a = Model::ParseIsotopeLine(m.isotopeLines()[0]), b = Model::ParseIsotopeLine(m.isotopeLines()[1]);
    // The value is read from text with three decimals, so it may be off by half of the last place:
    // 66.6667 is listed as 66.667.
    EXPECT_NEAR(a->abundance, first, 5e-4);
    EXPECT_NEAR(b->abundance, second, 5e-4);
    EXPECT_EQ(m.isotopeLines()[0], toMaximum ? " 79.000000:100.000" : " 79.000000: 66.667");
    EXPECT_EQ(m.isotopeLines()[1], toMaximum ? " 81.000000: 50.000" : " 81.000000: 33.333");
  }
}

TEST_F(ElementPropertiesTest, StatesAreCheckedAgainstTheValency) {
  Model m = New();
  // Each case puts a single value at 10 and keeps the others acceptable, so the message can only
  // come from that value. The charge is tried on both sides of zero.
  const struct {
    Model::State state;
    const char* message;
  } refused[] = {{{10, 0, 0, 0}, "Invalid Valency !"},
                 {{1, 10, 0, 0}, "Invalid Lonely Pairs !"},
                 {{1, 0, 10, 0}, "Invalid Radicals !"},
                 {{1, 0, 0, 10}, "Invalid Charge !"},
                 {{1, 0, 0, -10}, "Invalid Charge !"}};
  for (const auto& r : refused) {
    messages.entries.clear();
    EXPECT_EQ(m.AddState(r.state), -1);
    EXPECT_EQ(Said(), std::vector<std::string>{r.message});
  }
  messages.entries.clear();
  // An empty list has its own message, different from the one below for a list that lacks the
  // standard state.
  EXPECT_FALSE(m.CheckStates());
  EXPECT_EQ(Said(), std::vector<std::string>{"Invalid States !"});
  ASSERT_EQ(m.AddState({4, 0, 0, 0}), 0);
  EXPECT_EQ(m.AddState({4, 0, 0, 0}), 0);  // an equal line is replaced
  EXPECT_EQ(m.stateLines().size(), 1u);

  ElementPropertiesModel::Common common;
  common.symbol = "Q";
  common.name = "Quux";
  common.number = 1;
  common.group = 1;
  common.valency = 3;
  messages.entries.clear();
  // CheckCommon stores the valency of 3 that CheckStates then compares with. The only state so far
  // has four bonds, so the check fails and names the state it looks for.
  ASSERT_TRUE(m.CheckCommon(common));
  EXPECT_FALSE(m.CheckStates());
  EXPECT_EQ(Said(), std::vector<std::string>{"No standard state with V:3, R:0, C:0"});
  // A lone pair does not matter; a radical or a charge does.
  m.AddState({3, 0, 1, 0});
  // Both states now have three bonds, but one carries a radical and the other a charge, so neither
  // counts as the standard state.
  m.AddState({3, 0, 0, 1});
  EXPECT_FALSE(m.CheckStates());
  m.AddState({3, 1, 0, 0});
  EXPECT_TRUE(m.CheckStates());
}

TEST_F(ElementPropertiesTest, CommonCheckStopsAtTheFirstFailureAndKeepsItsValue) {
  Model m = New();
  Model::Common read;
  // Every field starts out wrong. The checks run in the order symbol, name, number, group,
  // valency, and each step below repairs just the field that failed last, so the next message
  // shows which check follows.
  read.symbol = "Cl";  // taken
  read.name = "chlorine";
  read.number = 300;
  read.group = 19;
  read.valency = 0;
  const struct {
    void (*fix)(Model::Common&);
    const char* message;
  } steps[] = {{[](Model::Common& c) { c.symbol = "Se"; }, "Invalid Name !"},
               {[](Model::Common& c) { c.name = "Selenium"; }, "Invalid Number !"},
               {[](Model::Common& c) { c.number = 34; }, "Invalid Group !"},
               {[](Model::Common& c) { c.group = 16; }, "Invalid Valency !"}};
  EXPECT_FALSE(m.CheckCommon(read));
  EXPECT_EQ(Said(), std::vector<std::string>{"Invalid Symbol !"});
  // The model was opened on a blank record, so its symbol is still empty. The name is taken over
  // although it is wrong too, since the check stopped before reaching it.
  EXPECT_EQ(m.common().symbol, "");         // the failing value as it was
  EXPECT_EQ(m.common().name, "chlorine");  // later ones as read
  for (const auto& step : steps) {
    messages.entries.clear();
    step.fix(read);
    EXPECT_FALSE(m.CheckCommon(read));
    EXPECT_EQ(Said(), std::vector<std::string>{step.message});
  }
  // The valency is the last value checked; with it repaired the whole page passes.
  read.valency = 2;
  EXPECT_TRUE(m.CheckCommon(read));
}

// A new element is taken only after an Apply that succeeded; it then reads back from an element info file.
TEST_F(ElementPropertiesTest, NewElementAppliedWritesAValidRecord) {
  Model m = New();
  EXPECT_FALSE(m.element().IsValid());
  Model::Common common{"Se", "Selenium", "R:255 G:161 B:0", 34, 16, 2};
  // The common values are good, so Apply gets as far as the isotopes, finds none and records that
  // page as the failed one. The record is still not valid.
  EXPECT_FALSE(m.Apply(common));
  EXPECT_EQ(m.failedPage(), Model::kIsotopes);
  EXPECT_EQ(Said(), std::vector<std::string>{"Invalid Isotopes !"});
  EXPECT_FALSE(m.element().IsValid());
  // The heavier isotope is added first on purpose, so the order found in the record below shows
  // the sorting by mass.
  m.AddIsotope(79.916522, 49.61);
  m.AddIsotope(77.917310, 23.77);
  // Two bonds without radical or charge is the standard state for valency 2; without it Apply
  // would stop at the states.
  m.AddState({2, 2, 0, 0});
  m.AddState({4, 1, 0, 0});
  ASSERT_TRUE(m.Apply(common));
  ChElemInfo se = m.element();
  ASSERT_TRUE(se.IsValid());
  EXPECT_EQ(std::string(se.symbol.Text()), "Se");
  EXPECT_EQ(se.number, 34u);
  EXPECT_EQ(se.group, 16u);
  EXPECT_EQ(se.valence, 2u);
  EXPECT_EQ(se.red, 255);
  EXPECT_EQ(se.green, 161);
  ASSERT_EQ(se.IsotopeCount(), 2);
  EXPECT_EQ(se.isoMass(KPOS, 1), 77.917310);  // list order: by mass
  EXPECT_EQ(se.isoAbund(KPOS, 2), 49.61);
  ASSERT_EQ(se.StateCount(), 2);
  // State numbers in the record count from 1, unlike the model's rows. State 1 is the one with two
  // bonds, which matches the valency.
  EXPECT_EQ(se.DefaultState(), 1);
  // The pages have no limits to enter, so a new element gets the full interval from 0 to 255.
  EXPECT_EQ(se.minCount, 0u);
  EXPECT_EQ(se.maxCount, 255u);

  std::stringstream file;
  file << se;
  ChElemInfo back;
  file >> back;
  ASSERT_TRUE(back.IsValid());
  // Masses and abundances are compared exactly, so the written text must keep every digit needed
  // to read the same value again.
  EXPECT_TRUE(element_testing::SameElement(se, back));

  // A later Apply that fails a check keeps what the first one wrote.
  m.DeleteState(0);
  // The second state moved up to row 0 after the first deletion, so the same row is deleted again
  // and the list is empty.
  m.DeleteState(0);
  EXPECT_FALSE(m.Apply(common));
  EXPECT_EQ(m.failedPage(), Model::kStates);
  EXPECT_TRUE(m.element().IsValid());
  EXPECT_EQ(m.element().StateCount(), 2);
}

TEST_F(ElementPropertiesTest, ResetLoadsTheElementAgain) {
  Model bromine = Edit("Br");
  // 79.0 is not the mass of a listed isotope, so this adds a line instead of replacing 78.918337.
  // Load must remove it and also bring back the deleted state.
  bromine.AddIsotope(79.0, 1.0);
  bromine.DeleteState(0);
  bromine.Load();
  EXPECT_EQ(bromine.isotopeLines(), (std::vector<std::string>{" 78.918337: 50.690", " 80.916291: 49.310"}));
  EXPECT_EQ(bromine.stateLines().size(), 3u);
}

}  // namespace
