#include "kernel/substructure/substr_inp.h"

void SUBSTR_INP::Clear() {
  SUBSTR_INP_BASE::Clear();
  nested_check_count = 0;
}

SUBSTR_INP& SUBSTR_INP::operator=(const SUBSTR_INP& other) {
  if (&other == this) return *this;
  SUBSTR_INP_BASE::operator=(other);
  ViewLike(other);
  // A search holds its position in this object's testers: none is copied,
  // each is built again at its first use.
  searches.clear();
  branch_searches.clear();
  sub_res_testers.clear();
  sub_res_testers.resize(other.sub_res_testers.size());
  for (std::size_t i = 0; i < other.sub_res_testers.size(); ++i)
    for (const auto& t : other.sub_res_testers[i]) {
      sub_res_testers[i].push_back(std::make_unique<SUBSTR_TESTER>());
      *sub_res_testers[i].back() = *t;
    }
  return *this;
}

void SUBSTR_INP::ResetSearches() {
  for (auto& row : searches)
    for (auto& s : row)
      if (s) s->ResetPrepared();
}

void SUBSTR_INP::PrepareNestedTesters() {
  const int rows = sub_res_data.X1Used();
  if (static_cast<int>(sub_res_testers.size()) >= rows) return;
  sub_res_testers.resize(static_cast<std::size_t>(rows));
  for (int i = 1; i <= rows; ++i) {
    auto& row = sub_res_testers[static_cast<std::size_t>(i - 1)];
    const int m = sub_res_data.X2Used(KPOS, i);
    while (static_cast<int>(row.size()) < m) row.push_back(std::make_unique<SUBSTR_TESTER>());
    for (int j = 1; j <= m; ++j) {
      SUBSTR_TESTER& t = *row[static_cast<std::size_t>(j - 1)];
      t.SUBSTR_DATA::operator=(sub_res_data(KPOS, i, j));
      // A nested file's record comes without neighbour lists (they are
      // built by its input check); the search reads them from the start.
      t.BuildNeighbours();
      t.ViewLike(*this);
    }
  }
}
