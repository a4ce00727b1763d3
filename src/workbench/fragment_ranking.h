// Ranking by fragmentation: ionisation and fragmentation mechanisms read from reaction files break every
// structure into its charged fragments, and the formulas of those fragments are fitted to the spectrum.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "workbench/structure_ranking.h"
#include "molgraph/fragment_gener.h"
#include "molgraph/reaction.h"

// The mechanisms of a reaction folder.
struct ReactionSet {
  std::vector<karven4::Reaction> ionisations;
  std::vector<karven4::Reaction> fragmentations;
  // One line per file that could not be read or ended in a damaged reaction.
  std::vector<std::string> warnings;
};

// Reads every regular file of `folder` (in name order), reaction after reaction, sorting each into the
// ionisations (neutral educt, charged radical product) or the fragmentations (educt with a charge or a
// radical); others are dropped. With `nameUnnamed` a mechanism without a name is called "Ionisation %d" or
// "Fragmentation %d" after the number of its kind before it.
ReactionSet LoadReactions(const std::string& folder, bool nameUnnamed);

// What ended the fragmentation of one structure.
enum class FragmentsEnd { kDone, kAborted, kClosed };

// Puts the fragments the generator's mechanisms give the structure into its fragment formulas (ordered,
// repeats kept) and their nominal masses into its mass list: at the head and repeats kept, or, with
// `distinctMasses`, each mass once; without any mechanism the structure's own formula is its one fragment.
// The requests are polled once per fragment. A structure the graph
// library cannot hold gets no fragments.
FragmentsEnd CollectFragments(karven4::FragmentGener& generator, MOLECULE_MM& structure, atomtab& atoms,
                              bool distinctMasses, const StructureRanking::Stop& stop);

class FragmentRanking : public StructureRanking {
 public:
  using StructureRanking::StructureRanking;

  void SetReactions(ReactionSet reactions) { reactions_ = std::move(reactions); }
  const ReactionSet& Reactions() const { return reactions_; }

  // Rates every structure by the mechanisms whose names equal the ticked lines: every ticked line hands
  // every mechanism of its name to the fragment generator. `row` gets each rated structure's index.
  End Run(const std::vector<std::string>& ionisationLines, const std::vector<std::string>& fragmentationLines,
          const Stop& stop, const std::function<void(std::size_t)>& row);

  // Hands the generator every mechanism of every ticked line, lines in order.
  void HandMechanisms(karven4::FragmentGener& generator, const std::vector<std::string>& ionisationLines,
                      const std::vector<std::string>& fragmentationLines) const;
  // The masses of the structure's fragments, each after a blank, in list order.
  std::string FragmentMasses(std::size_t i) const;
  // The text of the structure's properties window.
  std::string Description(std::size_t i) const;
  // The mechanisms of a list line: ionisations or fragmentations whose name equals it.
  std::vector<const karven4::Reaction*> Mechanisms(bool ionisation, const std::string& line) const;

 protected:
  std::string LastCell(std::size_t i) const override { return FragmentMasses(i); }
  // Mass lists element by element from the head; a prefix first.
  int CompareLast(std::size_t a, std::size_t b) const override;

 private:
  ReactionSet reactions_;
};
