/*
 * Structures are ranked by the fragments that chosen reactions produce from them. LoadReactions
 * fills a set with ionisations and fragmentations read from a folder; Run picks from the set by
 * name, then takes the structures one by one: collect the fragments, rate them, report the row.
 * CollectFragments leaves formulas and masses in the structure's own lists. The text and
 * comparison methods at the end work on those masses later, in list order.
 */
#include "workbench/fragment_ranking.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "workbench/structure_rating.h"
#include "handover/substructure_ops.h"
#include "kernel/foundation/regular_file.h"
#include "molgraph/karven_err.h"
#include "molgraph_convert/ms_molecule_convert.h"
#include "spectra_graph/empform_convert.h"

namespace {

bool OnlyBlanksFrom(const std::string& text, std::size_t from) {
  for (std::size_t k = from; k < text.size(); ++k)
    if (!std::isspace(static_cast<unsigned char>(text[k]))) return false;
  return true;
}

void ReadFile(const std::string& folder, const std::string& name, bool nameUnnamed, ReactionSet& set) {
  const std::string path = folder + name;
  kernel::RegularFileIn file(path);
  std::ostringstream whole;
  // Streaming a buffer that yields no characters counts as a failure, so an empty file comes in
  // here too and is told apart by being open.
  if (!file || !(whole << file.rdbuf())) {
    if (file.is_open()) return;  // an empty file holds no reactions
    set.warnings.push_back(path + ": cannot be read");
    return;
  }
  const std::string text = whole.str();
  std::istringstream in(text);
  for (int number = 1;; ++number) {
    // The place is noted before reading, so a warning points to the start of the damaged reaction:
    // if the third begins at byte 320, it says reaction 3 at byte 320. Once the previous read has
    // reached the end, tellg gives -1, which is taken as the text's length and leaves nothing to
    // complain about.
    const std::streamoff start = in.tellg();
    karven4::Reaction r;
    if (!(in >> r)) {
      // The end of the file, or a reaction that cannot be read: the rest of the file is dropped.
      const std::size_t at = start < 0 ? text.size() : static_cast<std::size_t>(start);
      // Blanks after the last reaction also make the read fail, but they are no damage.
      if (in.bad() || !OnlyBlanksFrom(text, at))
        set.warnings.push_back(path + ": damaged reaction " + std::to_string(number) + " at byte " +
                               std::to_string(at) + "; the rest of the file is not read");
      return;
    }
    if (r.IsIonisation()) {
      // The number is the count of ionisations already in the set, named ones and those of earlier
      // files included: with two present, the next unnamed one becomes Ionisation 2. A reaction of
      // neither kind is dropped.
      if (nameUnnamed && r.Name().empty()) r.SetName("Ionisation " + std::to_string(set.ionisations.size()));
      set.ionisations.push_back(std::move(r));
    } else if (r.IsFragmentation()) {
      if (nameUnnamed && r.Name().empty()) r.SetName("Fragmentation " + std::to_string(set.fragmentations.size()));
      set.fragmentations.push_back(std::move(r));
    }
  }
}

// The mass list is in fragment order, not sorted: looked through from the head.
bool HasMass(const MOLECULE_MM& structure, int32_t mass) {
  for (const ListElem<int32_t>* e = structure.integers.getHead(); e != nullptr; e = e->next)
    if (e->value == mass) return true;
  return false;
}

}  // namespace

ReactionSet LoadReactions(const std::string& folder, bool nameUnnamed) {
  ReactionSet set;
  OrdList<STRING_TG> entries;
  read_dir(STRING_TG(folder.c_str()), entries);
  for (const ListElem<STRING_TG>* e = entries.getHead(); e != nullptr; e = e->next) {
    const std::string name = e->value.Text();
    std::error_code ec;
    // The folder and the name are joined as they are, so the folder must end with a separator.
    // Subfolders are skipped, and so are entries whose state cannot be read.
    if (!std::filesystem::is_regular_file(folder + name, ec)) continue;
    ReadFile(folder, name, nameUnnamed, set);
  }
  return set;
}

FragmentsEnd CollectFragments(karven4::FragmentGener& generator, MOLECULE_MM& structure, atomtab& atoms,
                              bool distinctMasses, const StructureRanking::Stop& stop) {
  // Clearing comes first, so that a structure without a molecule, or one that fails to convert,
  // does not keep the finds of an earlier run.
  structure.fragmentFormulas.clear();
  structure.integers.clear();
  const MOLECULE* molecule = structure.Molecule();
  if (molecule == nullptr) return FragmentsEnd::kDone;
  try {
    karven4::MolecularGraph<karven4::Atom, karven4::Bond> graph;
    MsMoleculeConvert(*molecule, graph);
    if (generator.ionisationReactions.empty() && generator.fragmentationReactions.empty()) {
      // Without mechanisms nothing is charged and the generator gives nothing: the structure stands for
      // itself, with its own formula as its one fragment.
      EmpForm formula(atoms);
      MsEmpFormConvert(graph, formula);
      formula.CalcMass();
      structure.fragmentFormulas.insert(formula);
      structure.integers.BaseList<int32_t>::insert(formula.mass);
      return FragmentsEnd::kDone;
    }
    generator.molecule = graph;
    for (generator.First(); !generator.IsDone(); generator.Next()) {
      // Both questions are asked for each fragment, so a long generation can be left midway; the
      // lists then hold only part of the fragments. Closing is asked first and wins when both are
      // true.
      if (stop.Closed()) return FragmentsEnd::kClosed;
      if (stop.Aborted()) return FragmentsEnd::kAborted;
      EmpForm formula(atoms);
      MsEmpFormConvert(generator.Current(), formula);
      formula.CalcMass();
      // Each fragment enters its formula here, while its mass may be left out below. Fragments of
      // mass 91, 65 and 91 leave the mass list 91 65 91 from the head, or 65 91 when only distinct
      // masses are wanted.
      structure.fragmentFormulas.insert(formula);
      // The mass list grows at its head, in the order the fragments come.
      if (!distinctMasses || !HasMass(structure, formula.mass))
        structure.integers.BaseList<int32_t>::insert(formula.mass);
    }
  } catch (const karven4_exception::KarvenErr&) {
    // A structure the graph library cannot hold keeps the fragments found so far.
  }
  // A conversion error also ends here as done, so the caller goes on to rate the structure with
  // what was collected.
  return FragmentsEnd::kDone;
}

StructureRanking::End FragmentRanking::Run(const std::vector<std::string>& ionisationLines,
                                           const std::vector<std::string>& fragmentationLines, const Stop& stop,
                                           const std::function<void(std::size_t)>& row) {
  // One generator serves the whole run: the mechanisms are copied in once, and CollectFragments
  // changes only its molecule.
  karven4::FragmentGener generator;
  HandMechanisms(generator, ionisationLines, fragmentationLines);
  for (std::size_t i = 0; i < count_; ++i) {
    FragmentsEnd end = FragmentsEnd::kDone;
    bool rated = false;
    {
      // The structure is packed again before its row goes out: from then on the GUI thread may read it.
      const Lent held(*this, i);
      end = CollectFragments(generator, held.structure, atoms_, false, stop);
      // Rating is tried only on a complete collection. If it fails after kDone, the rating itself
      // was stopped, which is sorted out after the switch.
      rated = end == FragmentsEnd::kDone && Rate(i, stop);
    }
    switch (end) {
      case FragmentsEnd::kClosed:
        return End::kClosed;
      case FragmentsEnd::kAborted:
        return End::kAborted;
      case FragmentsEnd::kDone:
        break;
    }
    // A failed rating is taken as a stop; the run ends before this row is reported.
    if (!rated) return stop.Closed() ? End::kClosed : End::kAborted;
    // The callback is optional, and calling an empty std::function would throw.
    if (row) row(i);
  }
  return End::kFinished;
}

void FragmentRanking::HandMechanisms(karven4::FragmentGener& generator, const std::vector<std::string>& ionisationLines,
                                     const std::vector<std::string>& fragmentationLines) const {
  // The generator gets the reactions in the order of the chosen lines, and a line given twice
  // hands its reactions over twice.
  for (const std::string& line : ionisationLines)
    for (const karven4::Reaction* r : Mechanisms(true, line)) generator.ionisationReactions.push_back(*r);
  for (const std::string& line : fragmentationLines)
    for (const karven4::Reaction* r : Mechanisms(false, line)) generator.fragmentationReactions.push_back(*r);
}

// Several reactions may share a name, and all of them are returned; a line that matches none gives
// an empty list. The pointers lead into the loaded set, so they hold only while its vectors are
// unchanged.
std::vector<const karven4::Reaction*> FragmentRanking::Mechanisms(bool ionisation, const std::string& line) const {
  std::vector<const karven4::Reaction*> out;
  for (const karven4::Reaction& r : ionisation ? reactions_.ionisations : reactions_.fragmentations)
    if (r.Name() == line) out.push_back(&r);
  return out;
}

std::string FragmentRanking::FragmentMasses(std::size_t i) const {
  std::string out;
  // Each mass has its blank in front, as in " 91 65", so the result can be appended directly to
  // other text.
  for (const int32_t m : MassList(i)) out += " " + std::to_string(m);
  return out;
}

std::string FragmentRanking::Description(std::size_t i) const {
  std::string text = DescriptionHead(i, 3) + "Found Fragments:\r\n";
  for (const int32_t m : MassList(i)) text += std::to_string(m) + " ";
  return text;
}

namespace {

// Works for packed words and for unpacked lists alike. The first difference decides: 43 57 comes
// before 43 58. When one list is the beginning of the other, the shorter comes first, so 43
// precedes 43 57.
template <class A, class B>
int CompareMassLists(const A& x, const B& y) {
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t k = 0; k < n; ++k) {
    // Packed masses are stored unsigned; without the cast a negative one would sort as a huge
    // number, and the two ways of comparing would disagree.
    const auto p = static_cast<int32_t>(x[k]), q = static_cast<int32_t>(y[k]);
    if (p != q) return p < q ? -1 : 1;
  }
  return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

}  // namespace

int FragmentRanking::CompareLast(std::size_t a, std::size_t b) const {
  // Packed lists, as a sort meets them, are compared where they lie.
  std::span<const uint32_t> x, y;
  // Both lists must be packed for this way. If either is not, both are fetched through MassList,
  // which costs more but gives the same order.
  if (PackedMasses(a, x) && PackedMasses(b, y)) return CompareMassLists(x, y);
  return CompareMassLists(MassList(a), MassList(b));
}
