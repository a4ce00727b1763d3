/*
 * Turns a restriction list into prefixed text lines and back. Both directions go through a string
 * stream, so the code for a single restriction never meets the "M  " prefix. Reading collects into
 * a local list and replaces restrictions_ only when the whole block has been accepted.
 */
#include <sstream>

#include "molgraph/molfile_io.h"
#include "molgraph/substr_restr_kinds.h"
#include "molgraph/substructure.h"
#include "molgraph/text_io.h"

namespace karven4 {

std::ostream& Substructure::WriteRestrictions(std::ostream& os) const {
  if (restrictions_.empty()) return os;
  std::ostringstream block;
  block << "#SUBSTRRESTR  " << DecimalText(static_cast<long long>(restrictions_.size())) << "\n";
  SubstrRestrFactory factory;
  for (const auto& r : restrictions_) {
    factory.Write(block, *r);
    block << "\n";
  }
  // One restriction may write several lines, so the finished text is split again to give every
  // line its prefix.
  std::istringstream lines(block.str());
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    os << "M  " << line << "\n";
  }
  if (block.bad()) os.setstate(std::ios_base::badbit);
  return os;
}

// The restrictions are checked against AtomCount(), so a derived class must hold its own content
// before it calls this.
std::istream& Substructure::ReadRestrictions(std::istream& is) {
  restrictions_.clear();
  restrictionsDropped_ = false;
  std::string text;
  text.reserve(1024);
  std::string line;
  while (TryReadLine(is, line)) {
    if (line.size() < 3 || line.compare(0, 3, "M  ") != 0) {
      UngetLine(line, is);
      break;
    }
    text.append(line, 3, std::string::npos);
    text += "\n";
  }
  if (text.empty()) return is;
  // Set ahead of the parsing so that each early return reports a dropped block. Parse errors stay
  // in the local stream and do not touch is.
  restrictionsDropped_ = true;
  std::istringstream block(text);
  std::string word;
  if (!(block >> word) || word != "#SUBSTRRESTR") return is;
  int n = 0;
  if (!ReadIntC(block, n)) return is;
  RestrictionList collected;
  SubstrRestrFactory factory;
  for (int i = 0; i < n; ++i) {
    factory.Read(block);
    if (block.fail() || block.bad() || factory.Current() == nullptr) return is;
    for (const auto& held : collected) {
      if (*held == *factory.Current()) {
        throw "SetVector<DATA_TYPE>::Push(...): cannot insert D, because it is already contained in the set !";
      }
    }
    // Restrictions must name atoms of this substructure.
    if (!factory.Current()->AtomsWithin(AtomCount())) return is;
    collected.emplace_back(*factory.Current());
  }
  restrictions_ = std::move(collected);
  restrictionsDropped_ = false;
  return is;
}

}  // namespace karven4
