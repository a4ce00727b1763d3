#include "workbench/structure_ranking.h"

#include <algorithm>

#include "workbench/fixed_text.h"
#include "workbench/structure_rating.h"
#include "handover/substructure_ops.h"

void StructureRanking::SetStructures(const std::vector<const MOLECULE*>& results, const TranSpec& spectrum) {
  structures_.clear();
  formulas_.clear();
  // Rank k for the k-th structure of the list; the list is newest first, so the last one is rated first.
  for (std::size_t k = results.size(); k-- > 0;) {
    auto structure = std::make_unique<MOLECULE_MM>();
    structure->SetMolecule(*results[k]);
    structure->rank = static_cast<int32_t>(k + 1);
    EmpForm formula(atoms_);
    molecule_formula(*results[k], formula);
    if (formula.mass == 0) formula.CalcMass();
    structures_.push_back(std::move(structure));
    formulas_.push_back(formula);
  }
  spectrumCopy_ = spectrum;
}

void StructureRanking::SetStructures(const LinList<MOLECULE>& results, const TranSpec& spectrum) {
  std::vector<const MOLECULE*> list;
  for (const ListElem<MOLECULE>* e = results.getHead(); e != nullptr; e = e->next) list.push_back(&e->value);
  SetStructures(list, spectrum);
}

void StructureRanking::SetStructures(const std::vector<MOLECULE>& results, const TranSpec& spectrum) {
  std::vector<const MOLECULE*> list;
  for (const MOLECULE& m : results) list.push_back(&m);
  SetStructures(list, spectrum);
}

bool StructureRanking::PrepareSpectrum(std::string& message) {
  spectrum_ = spectrum();
  if (!spectrumCopy_.IsValid() || !spectrum_.from_transpec(spectrumCopy_, atoms_) || !RatableSpectrum(spectrum_)) {
    message = kInvalidSpectrumMessage;
    return false;
  }
  return true;
}

std::string StructureRanking::Composition(std::size_t i) const { return formulas_[i].ToString(); }

int StructureRanking::Mass(std::size_t i) const { return formulas_[i].mass; }

std::string StructureRanking::DescriptionHead(std::size_t i, int decimals) const {
  return "Structure " + std::to_string(structures_[i]->rank) + "\r\nComposition: " + Composition(i) +
         "\r\nMass: " + std::to_string(Mass(i)) + "\r\nMatchvalue: " +
         app_text::Fixed(100.0 - static_cast<double>(structures_[i]->value), decimals) + "\r\n";
}

std::vector<std::string> StructureRanking::Cells(std::size_t i) const {
  const MOLECULE_MM& s = *structures_[i];
  return {std::to_string(s.rank), Composition(i), std::to_string(Mass(i)), MatchText(s.value), LastCell(i)};
}

int StructureRanking::Compare(std::size_t a, std::size_t b, int column) const {
  const MOLECULE_MM& x = *structures_[a];
  const MOLECULE_MM& y = *structures_[b];
  switch (column) {
    case kStructure:
      return x.rank < y.rank ? -1 : x.rank > y.rank ? 1 : 0;
    case kComposition:
      if (formulas_[a].LexGreater(formulas_[b])) return 1;
      return formulas_[a].LexLess(formulas_[b]) ? -1 : 0;
    case kMass:
      return Mass(a) < Mass(b) ? -1 : Mass(a) > Mass(b) ? 1 : 0;
    case kMatchvalue:
      return x.value < y.value ? -1 : x.value > y.value ? 1 : 0;
    case kDetails:
      return CompareLast(a, b);
    default:
      return 0;
  }
}

void StructureRanking::Sort(std::vector<std::size_t>& rows, int column) const {
  std::stable_sort(rows.begin(), rows.end(),
                   [&](std::size_t a, std::size_t b) { return Compare(a, b, column) < 0; });
}

std::vector<structure_handover::Item> StructureRanking::ViewList(const std::vector<std::size_t>& rows) const {
  std::vector<structure_handover::Item> out;
  for (std::size_t r : rows)
    if (r < structures_.size() && structures_[r]->HasMolecule())
      out.push_back({structures_[r]->Molecule(), structures_[r]->value});
  return out;
}

bool StructureRanking::Rate(std::size_t i, const Stop& stop) {
  MOLECULE_MM& s = *structures_[i];
  const float rating = StructureRating(spectrum_, s, atoms_, stop.fit);
  if (RatingStopped(rating)) return false;
  s.value = rating;
  return true;
}
