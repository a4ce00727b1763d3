// Plausibility rules on molecular formulas that the formula searches can switch on: two switchable rules
// and two ranged sums over element counts. Tables are indexed from 1 (index 0 holds nothing).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class EmpForm;

class sfrestrictions {
 public:
  static constexpr int kOpen = 255;  // -255 / 255: that end of a range is open

  int ruleCount = 0;
  int rangeCount = 0;
  std::vector<std::string> ruleText;
  std::vector<bool> ruleOn;
  std::vector<std::string> rangeName;
  std::vector<int> rangeMin;
  std::vector<int> rangeMax;

  sfrestrictions() = default;
  // Both rules off, both ranges open.
  void init();
  bool check(EmpForm& formula) const;
  // Switches on the rule with exactly this text and returns its number; 0 (logged) when there is none.
  int activate(std::string_view rule);
  const std::string& range_name(int i) const { return rangeName.at(static_cast<size_t>(i)); }
  bool RangeSet(int i) const;
};
