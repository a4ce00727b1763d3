/*
 * The finds of a structure are moved from its linked lists into one array of words, and back again
 * when they are needed. Formulas and names go into shared tables that hold each distinct one once,
 * and the array keeps only their places there; masses are stored directly. As the tables only
 * grow, a place once given out stays valid.
 */
#include "workbench/found_lists.h"

#include <algorithm>
#include <bit>

#include "spectra/molecule_mm.h"

namespace {

constexpr std::size_t kHead = 3;  // the numbers of words, formulas and masses

}  // namespace

FoundLists::FormulaKey FoundLists::KeyOf(const EmpForm& formula) {
  // The float is compared by its bits, which gives the map a strict order even for NaN, where
  // comparing with < would not.
  return {formula.counts, formula.mass, formula.ionType, std::bit_cast<uint32_t>(formula.value), formula.valid};
}

void FoundLists::Pack(MOLECULE_MM& structure, Packed& packed) {
  packed.reset();
  const ListElem<EmpForm>* formula = structure.fragmentFormulas.getHead();
  const ListElem<int32_t>* mass = structure.integers.getHead();
  const ListElem<STRING_TG>* name = structure.substructureNames.getHead();
  if (formula != nullptr || mass != nullptr || name != nullptr) {
    std::vector<uint32_t> words(kHead, 0);
    std::lock_guard lock(mutex_);
    for (; formula != nullptr; formula = formula->next, ++words[1]) {
      const auto [at, added] =
          formulaPlaces_.try_emplace(KeyOf(formula->value), static_cast<uint32_t>(formulas_.size()));
      // try_emplace has recorded the table's size as the new place, so the formula must be
      // appended before the size is used again.
      if (added) formulas_.push_back(formula->value);
      words.push_back(at->second);
    }
    for (; mass != nullptr; mass = mass->next, ++words[2]) words.push_back(static_cast<uint32_t>(mass->value));
    for (; name != nullptr; name = name->next) {
      const auto [at, added] = namePlaces_.try_emplace(name->value.Text(), static_cast<uint32_t>(names_.size()));
      if (added) names_.push_back(name->value);
      words.push_back(at->second);
    }
    // Two formulas, three masses and one name give 3 + 2 + 3 + 1 = 9 words: masses start at word 5
    // and the name is word 8.
    words[0] = static_cast<uint32_t>(words.size());
    packed = std::make_unique_for_overwrite<uint32_t[]>(words.size());
    std::copy(words.begin(), words.end(), packed.get());
  }
  structure.fragmentFormulas.clear();
  structure.integers.clear();
  structure.substructureNames.clear();
}

void FoundLists::Unpack(const Packed& packed, MOLECULE_MM& structure) const {
  if (packed == nullptr) return;
  const std::size_t formulas = packed[1], masses = packed[2];
  const std::size_t firstMass = kHead + formulas, firstName = firstMass + masses;
  // Each list grows at its head: from the last entry back.
  std::lock_guard lock(mutex_);
  // The test comes before the decrement, so k runs from firstMass - 1 down to kHead, and an empty
  // section is skipped without the unsigned index wrapping.
  for (std::size_t k = firstMass; k-- > kHead;)
    structure.fragmentFormulas.BaseList<EmpForm>::insert(formulas_[packed[k]]);
  for (std::size_t k = firstName; k-- > firstMass;)
    structure.integers.BaseList<int32_t>::insert(static_cast<int32_t>(packed[k]));
  for (std::size_t k = packed[0]; k-- > firstName;)
    structure.substructureNames.BaseList<STRING_TG>::insert(names_[packed[k]]);
}

std::span<const uint32_t> FoundLists::Masses(const Packed& packed) {
  if (packed == nullptr) return {};
  // No lock is needed, as the masses lie in the array itself. The span is valid only as long as
  // that array.
  return {packed.get() + kHead + packed[1], packed[2]};
}

std::vector<std::string> FoundLists::Names(const Packed& packed) const {
  std::vector<std::string> out;
  if (packed == nullptr) return out;
  std::lock_guard lock(mutex_);
  // The texts are copied out under the lock, since a name added by Pack may move the whole table
  // in memory.
  for (std::size_t k = kHead + packed[1] + packed[2]; k < packed[0]; ++k) out.emplace_back(names_[packed[k]].Text());
  return out;
}
