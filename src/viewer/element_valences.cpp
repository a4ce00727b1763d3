#include "viewer/element_valences.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace {

// How a formal charge changes the bonds an atom of the element can make.
enum class ChargeRule {
  kAcceptor,  // groups 15 to 17: a positive charge adds bonds, a negative one takes them away (N+ 4, O- 1)
  kCarbon,    // group 14: either charge takes one bond per unit (C+ and C- 3)
  kBoron,     // group 13: a negative charge adds bonds (B- 4), a positive one takes them away
  kMetal,     // either charge takes one bond per unit
};

struct ElementValences {
  std::string_view symbol;
  std::array<int, 4> valences;  // rising; unused places 0
  ChargeRule rule;
};

constexpr ElementValences kElements[] = {
    {"H", {1}, ChargeRule::kMetal},          {"B", {3}, ChargeRule::kBoron},
    {"C", {4}, ChargeRule::kCarbon},         {"N", {3, 5}, ChargeRule::kAcceptor},
    {"O", {2}, ChargeRule::kAcceptor},       {"F", {1}, ChargeRule::kAcceptor},
    {"Al", {3}, ChargeRule::kBoron},         {"Si", {4}, ChargeRule::kCarbon},
    {"P", {3, 5}, ChargeRule::kAcceptor},    {"S", {2, 4, 6}, ChargeRule::kAcceptor},
    {"Cl", {1, 3, 5, 7}, ChargeRule::kAcceptor}, {"Ge", {4}, ChargeRule::kCarbon},
    {"As", {3, 5}, ChargeRule::kAcceptor},   {"Se", {2, 4, 6}, ChargeRule::kAcceptor},
    {"Br", {1, 3, 5, 7}, ChargeRule::kAcceptor}, {"Sn", {2, 4}, ChargeRule::kCarbon},
    {"Sb", {3, 5}, ChargeRule::kAcceptor},   {"Te", {2, 4, 6}, ChargeRule::kAcceptor},
    {"I", {1, 3, 5, 7}, ChargeRule::kAcceptor}, {"Li", {1}, ChargeRule::kMetal},
    {"Na", {1}, ChargeRule::kMetal},         {"K", {1}, ChargeRule::kMetal},
    {"Mg", {2}, ChargeRule::kMetal},         {"Ca", {2}, ChargeRule::kMetal},
    {"Zn", {2}, ChargeRule::kMetal},         {"Hg", {1, 2}, ChargeRule::kMetal},
};

int Shifted(int valence, int charge, ChargeRule rule) {
  switch (rule) {
    case ChargeRule::kAcceptor:
      return valence + charge;
    case ChargeRule::kBoron:
      return valence - charge;
    case ChargeRule::kCarbon:
    case ChargeRule::kMetal:
      return valence - (charge < 0 ? -charge : charge);
  }
  return valence;
}

}  // namespace

std::vector<int> StandardValences(std::string_view symbol, int charge) {
  std::vector<int> out;
  for (const ElementValences& e : kElements) {
    if (e.symbol != symbol) continue;
    for (int v : e.valences) {
      if (v == 0) break;
      int shifted = Shifted(v, charge, e.rule);
      if (shifted >= 0 && std::find(out.begin(), out.end(), shifted) == out.end()) out.push_back(shifted);
    }
    std::sort(out.begin(), out.end());
    break;
  }
  return out;
}

std::string NormalizedSymbol(std::string_view symbol) {
  std::string s(symbol);
  if (s.size() == 2 && std::isalpha(static_cast<unsigned char>(s[0])) &&
      std::isalpha(static_cast<unsigned char>(s[1]))) {
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
  }
  return s;
}
