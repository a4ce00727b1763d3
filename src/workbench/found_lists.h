// What the ratings of a ranking found in its structures, kept compactly between the rating and a look: a
// structure's fragment formulas, its fragment masses and the names of the substructures found in it. A
// rated structure keeps a few words (the places of its formulas and names in tables of the distinct ones,
// and its masses) instead of a list node and a formula of its own per fragment. The tables only grow; a
// lock guards them, as the worker adds to them while the GUI thread reads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/foundation/string_tg.h"
#include "spectra/empform.h"

class MOLECULE_MM;

class FoundLists {
 public:
  // A structure's finds: the number of words, the numbers of formulas and masses, the formulas' places,
  // the masses and the names' places, each in list order; null when it found nothing.
  using Packed = std::unique_ptr<uint32_t[]>;

  // Moves the structure's fragment formulas, masses and names into `packed`; its lists are empty after.
  void Pack(MOLECULE_MM& structure, Packed& packed);
  // Puts them back into the structure's (empty) lists, in the order they had.
  void Unpack(const Packed& packed, MOLECULE_MM& structure) const;

  static std::span<const uint32_t> Masses(const Packed& packed);
  std::vector<std::string> Names(const Packed& packed) const;

 private:
  // Two formulas are one entry when nothing of them differs.
  using FormulaKey = std::tuple<std::vector<unsigned>, int, unsigned char, uint32_t, bool>;
  static FormulaKey KeyOf(const EmpForm& formula);

  mutable std::mutex mutex_;
  std::vector<EmpForm> formulas_;
  std::map<FormulaKey, uint32_t> formulaPlaces_;
  std::vector<STRING_TG> names_;
  std::map<std::string, uint32_t> namePlaces_;
};
