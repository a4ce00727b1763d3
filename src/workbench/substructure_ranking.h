// Ranking by substructures: the fragment substructure files the user ticks are looked for in every
// structure, and the formulas of those found are fitted to the spectrum.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "workbench/structure_ranking.h"

class SubstructureRanking : public StructureRanking {
 public:
  using StructureRanking::StructureRanking;

  // The files of the fragments folder that hold a substructure usable as a fragment, by name.
  static std::vector<std::string> ListFragments();

  // Rates every structure by the fragment files named in `checked` (files of the fragments folder that
  // cannot be read are left out); `row` gets each structure's index once it is rated. The abort and close
  // requests are looked at before each structure.
  End Run(const std::vector<std::string>& checked, const Stop& stop, const std::function<void(std::size_t)>& row);

  // The names of the substructures found in structure i, each followed by a blank.
  std::string FoundNames(std::size_t i) const;
  // The text of the structure's properties window.
  std::string Description(std::size_t i) const;

 protected:
  std::string LastCell(std::size_t i) const override { return FoundNames(i); }
  // More names first; equal counts by the joined names, case ignored.
  int CompareLast(std::size_t a, std::size_t b) const override;
};
