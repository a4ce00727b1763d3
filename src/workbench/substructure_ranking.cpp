/*
 * Reads the ticked fragment files once, then for each structure collects the formulas and names of
 * those found in it, lets the base class fit the formulas, and reports the row. The structures and
 * a successful PrepareSpectrum must come before Run. The texts and the order of the last column
 * take the names through NameList, which does not make a structure whole.
 */
#include "workbench/substructure_ranking.h"

#include <cctype>
#include <cstdio>

#include "workbench/structure_rating.h"
#include "handover/substructure_ops.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/substructure/substr_inp.h"

namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) out += ' ';
    out += names[k];
  }
  return out;
}

// tolower is undefined for negative values, hence the casts to unsigned char. When one name begins
// with the other, the shorter comes first.
int CompareNoCase(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    const int x = std::tolower(static_cast<unsigned char>(a[k]));
    const int y = std::tolower(static_cast<unsigned char>(b[k]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

std::vector<std::string> SubstructureRanking::ListFragments() {
  OrdList<STRING_TG> entries;
  read_dir(STRING_TG(ms_paths.fragments_dir.c_str()), entries);
  std::vector<std::string> out;
  for (const ListElem<STRING_TG>* e = entries.getHead(); e != nullptr; e = e->next) {
    // Folder and name are joined as they are, so fragments_dir has to end with a separator.
    const std::string path = ms_paths.fragments_dir + e->value.Text();
    if (read_substructure(STRING_TG(path.c_str()), true, false)) out.emplace_back(e->value.Text());
  }
  return out;
}

StructureRanking::End SubstructureRanking::Run(const std::vector<std::string>& checked, const Stop& stop,
                                               const std::function<void(std::size_t)>& row) {
  OrdList<STRING_TG> names;
  for (const std::string& n : checked) names.insert(STRING_TG(n.c_str()));
  std::vector<SUBSTR_INP> subs;
  read_substructures(names, subs);
  for (std::size_t i = 0; i < count_; ++i) {
    // Close is asked before abort, so a run with both requests set ends as kClosed.
    if (stop.Closed()) return End::kClosed;
    if (stop.Aborted()) return End::kAborted;
    bool rated = false;
    {
      // The structure is packed again before its row goes out: from then on the GUI thread may read it.
      const Lent held(*this, i);
      match_substructures(held.structure, subs, atoms_,
                          substructure_ops::kCollectFormulas | substructure_ops::kCollectNames);
      rated = Rate(i, stop);
    }
    // A stopped fit does not say which request caused it, so close is asked again and everything
    // else counts as an abort. The row of this structure is not reported, while those reported
    // before keep their ratings.
    if (!rated) return stop.Closed() ? End::kClosed : End::kAborted;
    if (row) row(i);
  }
  return End::kFinished;
}

std::string SubstructureRanking::FoundNames(std::size_t i) const {
  std::string out;
  for (const std::string& n : NameList(i)) out += n + " ";
  return out;
}

std::string SubstructureRanking::Description(std::size_t i) const {
  // The match with six decimals, as "%f" writes it.
  std::string text = DescriptionHead(i, 6) + "Found Substructures:";
  for (const std::string& n : NameList(i)) text += "\r\n- " + n;
  return text;
}

// Three names sort before two whatever they are. Lists that differ only in case compare equal, and
// their rows keep their order.
int SubstructureRanking::CompareLast(std::size_t a, std::size_t b) const {
  const std::vector<std::string> x = NameList(a);
  const std::vector<std::string> y = NameList(b);
  if (x.size() != y.size()) return x.size() > y.size() ? -1 : 1;
  return CompareNoCase(Joined(x), Joined(y));
}
