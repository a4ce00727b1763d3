// One chemical element on three pages - its common data, its isotopes and its atom states - as the Element
// Properties window edits it, without the widgets. The window copies its edits in, the model tests them and
// keeps the element; the caller takes the element afterwards when it is valid, whichever button closed the
// window.
//
// The isotope and state lists hold their lines as text, sorted as the window shows them:
// " 12.000000: 98.930" (mass in 10 columns with 6 decimals, abundance in 7 with 3) and "V:4 L:0 R:0 C:+0".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "spectra/chem_elem.h"

class UserMessages;

class ElementPropertiesModel {
 public:
  enum class Mode { kEdit, kNew };
  enum Page { kCommon = 0, kIsotopes = 1, kStates = 2 };

  // Ranges of the fields. Groups are the periodic table's 1 to 18.
  static constexpr unsigned kMaxNumber = 255, kMaxGroup = 18, kMaxValency = 9, kMaxStateValue = 9;
  static constexpr int kMaxCharge = 9;
  static constexpr double kMinWeight = 1.0, kMaxWeight = 999.9999, kMinAbund = 0.001, kMaxAbund = 100.0;

  struct Common {
    std::string symbol, name, colour;  // colour as "R:%d G:%d B:%d"
    unsigned number = 0, group = 0, valency = 0;
  };
  struct Isotope {
    double mass = 0.0, abundance = 0.0;
  };
  struct State {
    unsigned valence = 0, lonePairs = 0, radicals = 0;
    int charge = 0;
  };

  // kEdit: `element` is the element to edit; kNew: it is ignored and a fresh, invalid record is edited.
  // `set` is the caller's element set (a copy is kept), against which kNew refuses a symbol it holds.
  ElementPropertiesModel(Mode mode, const ChElemInfo& element, const ChElemSet& set, UserMessages* messages);

  Mode mode() const { return mode_; }
  // The element as the last successful Apply left it (the input record before one).
  const ChElemInfo& element() const { return element_; }

  // The texts of the lines and colours.
  static std::string ColourText(unsigned red, unsigned green, unsigned blue);
  static bool ParseColour(const std::string& text, unsigned* red, unsigned* green, unsigned* blue);
  static std::string IsotopeLine(double mass, double abundance);
  static std::optional<Isotope> ParseIsotopeLine(const std::string& line);
  static std::string WeightText(double mass);       // the line's mass part, "%10.6f"
  static std::string AbundanceText(double abund);   // the line's abundance part, "%7.3f"
  static std::string StateLine(const State& s);
  static std::optional<State> ParseStateLine(const std::string& line);

  // The field tests that leaving an edit applies (a failing value reverts).
  bool IsValidSymbol(const std::string& symbol);
  static bool IsValidName(const std::string& name);
  static bool IsValidWeight(double mass) { return mass >= kMinWeight && mass <= kMaxWeight; }
  static bool IsValidAbundance(double a) { return a >= kMinAbund && a <= kMaxAbund; }

  // Leaving the symbol or the name edit: a text that passes its test is taken; false, and the previous
  // text stays, otherwise.
  bool EditSymbol(const std::string& symbol);
  bool EditName(const std::string& name);

  // The values shown: the common fields and the two lists' lines in display order.
  const Common& common() const { return common_; }
  const std::vector<std::string>& isotopeLines() const { return isotopes_; }
  const std::vector<std::string>& stateLines() const { return states_; }

  // The fields and lists again from the element (Reset).
  void Load();

  // "Add" with the edits' values: "Invalid Weight !" / "Invalid Abund !" when out of range; else the line of
  // the same mass is replaced. The new line's row; -1 when refused.
  int AddIsotope(double mass, double abundance);
  // The row that is selected afterwards (the first when lines remain), -1 when none.
  int DeleteIsotope(int row);
  // "max 100" / "sum 100": the abundances scaled so that the largest is 100 or that they sum to 100. The
  // row to select (the same position), -1 when the list is empty.
  int NormaliseAbundances(bool toMaximum, int selectedRow);

  // "Add": "Invalid Valency !", "Invalid Lonely Pairs !", "Invalid Radicals !", "Invalid Charge !" when out of
  // range; an equal line is replaced. The new line's row; -1 when refused.
  int AddState(const State& s);
  int DeleteState(int row);

  // The page checks. CheckCommon takes the edits as read; the first failing field keeps its previous value
  // (the others take theirs) and its message is shown.
  bool CheckCommon(const Common& read);
  bool CheckIsotopes();
  bool CheckStates();
  bool CheckPage(int page);

  // Apply: the common edits as read, the three checks in page order, then the element is written and
  // checked itself. False when a check failed (failedPage() names that page; nothing is written) or when the
  // record's own check refused it (failedPage() is -1, the error log has an entry and the element keeps what
  // the last successful Apply wrote).
  bool Apply(const Common& read);
  int failedPage() const { return failedPage_; }

 private:
  void Say(const std::string& text);
  void SortIsotopes();
  void SortStates();

  Mode mode_;
  ChElemInfo element_;
  ChElemSet set_;
  UserMessages* messages_;
  Common common_;
  std::vector<std::string> isotopes_;
  std::vector<std::string> states_;
  int failedPage_ = -1;
};
