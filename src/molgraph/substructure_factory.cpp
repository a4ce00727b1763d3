/*
 * Pairs each substructure kind with a keyword: reading uses the keyword to pick the member
 * prototype that parses what follows, writing uses the dynamic type to pick the keyword. current_
 * ties both together, since it indexes keywords_ and prototypes_ alike and must match the cases of
 * the switch. The prototypes are reused, so a later read of the same kind overwrites the object
 * Current() returned before.
 */
#include "molgraph/substructure_factory.h"

#include <algorithm>

namespace karven4 {

SubstructureFactory::SubstructureFactory()
    : keywords_{"DRAFO_SUB", "RING_SUB", "BRANCH_SUB"}, prototypes_{&drawn_, &ring_, &branch_} {}

const Substructure* SubstructureFactory::Current() const {
  return current_ >= 0 && current_ < static_cast<int>(prototypes_.size()) ? prototypes_[static_cast<size_t>(current_)]
                                                                          : nullptr;
}

std::istream& SubstructureFactory::Read(std::istream& is) {
  std::string word;
  if (!(is >> word)) return is;
  const auto it = std::find(keywords_.begin(), keywords_.end(), word);
  if (it == keywords_.end()) {
    // One past the last keyword is an index for which Current() gives nullptr. clear() replaces
    // the whole stream state with badbit.
    current_ = static_cast<int>(keywords_.size());
    is.clear(std::ios_base::badbit);
    return is;
  }
  current_ = static_cast<int>(it - keywords_.begin());
  std::string rest;
  std::getline(is, rest);
  switch (current_) {
    case 0: return drawn_.Read(is);
    case 1: return ring_.Read(is);
    default: return branch_.Read(is);
  }
}

std::ostream& SubstructureFactory::Write(std::ostream& os, const Substructure& substructure) {
  if (dynamic_cast<const DrafoSubstr*>(&substructure)) {
    current_ = 0;
    // This kind gets no extra newline after its body, unlike the other two.
    os << "DRAFO_SUB\n";
    return substructure.Write(os);
  }
  if (dynamic_cast<const RingSubstr*>(&substructure)) {
    current_ = 1;
  } else if (dynamic_cast<const BranchSubstr*>(&substructure)) {
    current_ = 2;
  } else {
    current_ = -1;
    os.clear(std::ios_base::badbit);
    return os;
  }
  os << keywords_[static_cast<size_t>(current_)] << '\n';
  substructure.Write(os);
  os << '\n';
  return os;
}

std::istream& operator>>(std::istream& is, SubstructureFactory& factory) { return factory.Read(is); }

}  // namespace karven4
