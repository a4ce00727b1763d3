/*
 * Holds the rows of a ranking in parallel arrays under one index: the molecule's record, the
 * MOLECULE_MM with rank and rating, its packed finds and its place in the table of formulas.
 * SetStructures sizes them all, and PrepareSpectrum must succeed before Rate, which fits against
 * the spectrum built there. For a rating, a Lent unpacks one structure and packs it again at the
 * end of its scope, while Structure unpacks it for good and sets its whole_ flag. The readers of
 * masses and names choose their source by that flag.
 */
#include "workbench/structure_ranking.h"

#include <algorithm>
#include <map>
#include <utility>

#include "workbench/fixed_text.h"
#include "workbench/structure_rating.h"
#include "handover/substructure_ops.h"

void StructureRanking::SetStructures(StructureRecords results, const TranSpec& spectrum) {
  records_ = std::move(results);
  count_ = records_.Size();
  // make_unique value-initialises the arrays, so every whole_ flag starts at 0 and each structure
  // counts as packed.
  structures_ = std::make_unique<MOLECULE_MM[]>(count_);
  packed_ = std::make_unique<FoundLists::Packed[]>(count_);
  whole_ = std::make_unique<uint8_t[]>(count_);
  formulas_.clear();
  formulaOf_.assign(count_, 0);
  std::map<std::vector<unsigned>, uint32_t> known;  // the counts of each formula in formulas_
  for (std::size_t i = 0; i < count_; ++i) {
    // With three records, record 0 gets rank 3 and record 2 gets rank 1.
    structures_[i].rank = static_cast<int32_t>(count_ - i);
    EmpForm formula(atoms_);
    // A record that does not read leaves the formula as constructed; the structure still gets a
    // place in formulas_, so Formula(i) works for every row.
    if (const StructureRecords::Structure m = records_.At(i)) molecule_formula(*m, formula);
    if (formula.mass == 0) formula.CalcMass();
    // The offered index is right only for a new key. A known key keeps its first index and nothing
    // is appended, so the map and formulas_ stay in step: formulas A, B, A give places 0, 1, 0.
    const auto [at, added] = known.try_emplace(formula.counts, static_cast<uint32_t>(formulas_.size()));
    if (added) formulas_.push_back(formula);
    formulaOf_[i] = at->second;
  }
  spectrumCopy_ = spectrum;
}

void StructureRanking::SetStructures(const std::vector<const MOLECULE*>& results, const TranSpec& spectrum) {
  // The records are made during this call, so the pointers need not outlive it.
  SetStructures(StructureRecords::FromNewestFirst(results), spectrum);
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

// Const, yet it changes structures_[i]: a unique_ptr does not pass its own constness on to what it
// points to.
bool StructureRanking::ReadBack(std::size_t i) const {
  const StructureRecords::Structure m = records_.At(i);
  if (m == nullptr) return false;
  structures_[i].SetMolecule(*m);
  return structures_[i].HasMolecule();
}

MOLECULE_MM& StructureRanking::Structure(std::size_t i) {
  // The cast only takes off the const that as_const put on to reach the other overload.
  return const_cast<MOLECULE_MM&>(std::as_const(*this).Structure(i));
}

const MOLECULE_MM& StructureRanking::Structure(std::size_t i) const {
  // Unpack has to read packed_[i] before the reset drops it. The result of ReadBack is not looked
  // at: a structure whose record does not read becomes whole too, with its finds but no molecule,
  // and ViewList then leaves it out.
  if (whole_[i] == 0) {
    ReadBack(i);
    found_.Unpack(packed_[i], structures_[i]);
    packed_[i].reset();
    whole_[i] = 1;
  }
  return structures_[i];
}

// Once a structure is whole its packed finds are gone and its own lists are the source; until then
// the packed form is.
std::vector<int32_t> StructureRanking::MassList(std::size_t i) const {
  std::vector<int32_t> out;
  if (whole_[i] != 0) {
    for (const ListElem<int32_t>* e = structures_[i].integers.getHead(); e != nullptr; e = e->next)
      out.push_back(e->value);
  } else {
    for (const uint32_t m : FoundLists::Masses(packed_[i])) out.push_back(static_cast<int32_t>(m));
  }
  return out;
}

bool StructureRanking::PackedMasses(std::size_t i, std::span<const uint32_t>& masses) const {
  // On false `masses` is left as it was, and the caller has to take the list from the whole
  // structure.
  if (whole_[i] != 0) return false;
  masses = FoundLists::Masses(packed_[i]);
  return true;
}

std::vector<std::string> StructureRanking::NameList(std::size_t i) const {
  if (whole_[i] == 0) return found_.Names(packed_[i]);
  std::vector<std::string> out;
  for (const ListElem<STRING_TG>* e = structures_[i].substructureNames.getHead(); e != nullptr; e = e->next)
    out.emplace_back(e->value.Text());
  return out;
}

StructureRecords::Structure StructureRanking::Molecule(std::size_t i) const {
  if (i >= count_) return nullptr;
  return records_.At(i);
}

// lent_ records whether the structure was packed on entry. One that was already whole is used in
// place and stays whole; a lent one keeps its whole_ flag at 0, so other readers go on using
// packed_[i].
StructureRanking::Lent::Lent(StructureRanking& ranking, std::size_t i)
    : structure(ranking.structures_[i]), ranking_(ranking), i_(i), lent_(ranking.whole_[i] == 0) {
  if (!lent_) return;
  ranking_.ReadBack(i_);
  ranking_.found_.Unpack(ranking_.packed_[i_], structure);
}

// Also runs when a rating was stopped, so the structure is never left unpacked without its flag.
// Rank and rating stay readable in structures_[i] for the cells.
StructureRanking::Lent::~Lent() {
  if (!lent_) return;
  ranking_.found_.Pack(structure, ranking_.packed_[i_]);
  structure.ClearMolecule();
}

bool StructureRanking::PrepareSpectrum(std::string& message) {
  // Starts from an empty spectrum so that nothing of an earlier run remains. The tests depend on
  // their order: from_transpec fills spectrum_, which RatableSpectrum then reads.
  spectrum_ = spectrum();
  if (!spectrumCopy_.IsValid() || !spectrum_.from_transpec(spectrumCopy_, atoms_) || !RatableSpectrum(spectrum_)) {
    message = kInvalidSpectrumMessage;
    return false;
  }
  return true;
}

std::string StructureRanking::Composition(std::size_t i) const { return Formula(i).ToString(); }

int StructureRanking::Mass(std::size_t i) const { return Formula(i).mass; }

std::string StructureRanking::DescriptionHead(std::size_t i, int decimals) const {
  return "Structure " + std::to_string(structures_[i].rank) + "\r\nComposition: " + Composition(i) +
         "\r\nMass: " + std::to_string(Mass(i)) + "\r\nMatchvalue: " +
         app_text::Fixed(100.0 - static_cast<double>(structures_[i].value), decimals) + "\r\n";
}

std::vector<std::string> StructureRanking::Cells(std::size_t i) const {
  const MOLECULE_MM& s = structures_[i];
  return {std::to_string(s.rank), Composition(i), std::to_string(Mass(i)), MatchText(s.value), LastCell(i)};
}

// The match column compares ratings, not the shown matches, so the best comes first: rating 5,
// shown as 95, sorts before rating 20, shown as 80. An unknown column makes all rows equal, and
// Sort then changes nothing.
int StructureRanking::Compare(std::size_t a, std::size_t b, int column) const {
  const MOLECULE_MM& x = structures_[a];
  const MOLECULE_MM& y = structures_[b];
  switch (column) {
    case kStructure:
      return x.rank < y.rank ? -1 : x.rank > y.rank ? 1 : 0;
    case kComposition:
      if (Formula(a).LexGreater(Formula(b))) return 1;
      return Formula(a).LexLess(Formula(b)) ? -1 : 0;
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
  // Being stable, a sort by mass after one by match leaves structures of equal mass in the order
  // of their match.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](std::size_t a, std::size_t b) { return Compare(a, b, column) < 0; });
}

// The items point to molecules of structures made whole here, so they must not be used after the
// next SetStructures replaces the array.
std::vector<structure_handover::Item> StructureRanking::ViewList(const std::vector<std::size_t>& rows) const {
  std::vector<structure_handover::Item> out;
  for (std::size_t r : rows)
    if (r < count_ && Structure(r).HasMolecule()) out.push_back({Structure(r).Molecule(), structures_[r].value});
  return out;
}

structure_handover::StructureSource StructureRanking::ViewSource(std::vector<std::size_t> rows) const {
  // Both functions share one list of rows, which lives as long as either of them or a copy. A row
  // out of range stays in the count, with a null molecule and rating 0, whereas ViewList drops it.
  auto kept = std::make_shared<const std::vector<std::size_t>>(std::move(rows));
  return {kept->size(), [this, kept](std::size_t k) { return Molecule((*kept)[k]); },
          [this, kept](std::size_t k) { return (*kept)[k] < count_ ? structures_[(*kept)[k]].value : 0.0f; }};
}

// Reads the fragment formulas out of structures_[i], so a packed structure has to be held by a
// Lent during the call.
bool StructureRanking::Rate(std::size_t i, const Stop& stop) {
  MOLECULE_MM& s = structures_[i];
  const float rating = StructureRating(spectrum_, s, atoms_, stop.fit);
  if (RatingStopped(rating)) return false;
  s.value = rating;
  return true;
}
