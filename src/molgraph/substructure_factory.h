// Reads and writes any substructure kind behind its keyword.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "molgraph/drafo_substr.h"
#include "molgraph/substructure.h"

namespace karven4 {

class SubstructureFactory {
 public:
  SubstructureFactory();
  SubstructureFactory(const SubstructureFactory&) = delete;
  SubstructureFactory& operator=(const SubstructureFactory&) = delete;
  std::istream& Read(std::istream& is);
  std::ostream& Write(std::ostream& os, const Substructure& substructure);
  // The prototype of the kind last read; clone it to keep it.
  const Substructure* Current() const;
  int CurrentIndex() const { return current_; }

 private:
  std::vector<std::string> keywords_;
  DrafoSubstr drawn_;
  RingSubstr ring_;
  BranchSubstr branch_;
  std::vector<Substructure*> prototypes_;
  int current_ = -1;
};

std::istream& operator>>(std::istream& is, SubstructureFactory& factory);

}  // namespace karven4
