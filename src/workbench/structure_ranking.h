// What the two ranking windows share: the structures of a generator run with their ranks, the spectrum
// they are rated against, the cells of a result row, the order of the rows by a column and the
// structures handed to the viewer. Runs without widgets; a ranking runs on a worker thread that fills a
// structure and then reports its row, and the GUI thread reads a structure only once its row arrived.
//
// The molecules stay the compact byte records of the result list (a few dozen bytes each instead of
// kilobytes), and a structure's molecule is read back (about a microsecond) only while it is rated, shown
// or handed over. The formulas of a run are few: each structure names its formula in a table of the
// distinct ones. What a rating finds is kept compactly too (FoundLists) until a caller asks for the whole
// structure.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "workbench/found_lists.h"
#include "workbench/structure_handover.h"
#include "workbench/structure_records.h"
#include "kernel/foundation/lists.h"
#include "kernel/molecule/molecule.h"
#include "spectra/molecule_mm.h"
#include "spectra/peak_spectrum.h"
#include "spectra/transpec.h"

class atomtab;

class StructureRanking {
 public:
  enum class End { kFinished, kAborted, kClosed };
  // The requests a running ranking polls; either may be absent.
  struct Stop {
    const std::atomic<int>* abort = nullptr;
    const std::atomic<int>* close = nullptr;
    // Set together with either of them: a fit in progress ends at once.
    const std::atomic<int>* fit = nullptr;
    bool Aborted() const { return abort != nullptr && abort->load() != 0; }
    bool Closed() const { return close != nullptr && close->load() != 0; }
  };
  enum Column { kStructure = 0, kComposition = 1, kMass = 2, kMatchvalue = 3, kDetails = 4 };

  explicit StructureRanking(atomtab& atoms) : atoms_(atoms) {}
  virtual ~StructureRanking() = default;
  StructureRanking(const StructureRanking&) = delete;
  StructureRanking& operator=(const StructureRanking&) = delete;

  // The structures of a result list kept as records, oldest first: structure i is record i, the newest
  // gets rank 1 and the oldest rank n, and the structures are rated oldest first, in the order they were
  // made. The spectrum is copied.
  void SetStructures(StructureRecords results, const TranSpec& spectrum);
  // The same from a list given newest first: the structure at position k of the list gets rank k.
  void SetStructures(const LinList<MOLECULE>& results, const TranSpec& spectrum);
  void SetStructures(const std::vector<MOLECULE>& results, const TranSpec& spectrum);
  void SetStructures(const std::vector<const MOLECULE*>& results, const TranSpec& spectrum);
  // The spectrum's working record; false with "Invalid spectrum !" when it cannot be rated against.
  bool PrepareSpectrum(std::string& message);

  std::size_t Count() const { return count_; }
  // Structure i whole: rank, rating, its lists of what its rating found and its molecule, which are put
  // back into it the first time and kept there from then on. The windows read molecules through
  // Molecule and the finds through the rankings' texts, which keep nothing.
  MOLECULE_MM& Structure(std::size_t i);
  const MOLECULE_MM& Structure(std::size_t i) const;
  // Structure i's molecule read back from its record; null when it does not read.
  StructureRecords::Structure Molecule(std::size_t i) const;
  const spectrum& Spectrum() const { return spectrum_; }

  // Structure, Composition, Mass, Matchvalue and the ranking's own last column.
  std::vector<std::string> Cells(std::size_t i) const;
  std::string Composition(std::size_t i) const;
  // The head of a structure's properties text: "Structure", "Composition", "Mass" and "Matchvalue" lines,
  // the match with `decimals` decimals.
  std::string DescriptionHead(std::size_t i, int decimals) const;
  int Mass(std::size_t i) const;
  // Negative, 0 or positive: structure a before, with or after b by the column.
  int Compare(std::size_t a, std::size_t b, int column) const;
  // The rows sorted by the column; rows that compare equal keep their order.
  void Sort(std::vector<std::size_t>& rows, int column) const;
  // The structures of the rows in the order given, with their ratings, for the viewer; each keeps its
  // molecule (see Structure), so this is for a few rows.
  std::vector<structure_handover::Item> ViewList(const std::vector<std::size_t>& rows) const;
  // The same rows as a source that reads each molecule only as it is handed over and keeps none; it reads
  // this ranking, which must outlive it.
  structure_handover::StructureSource ViewSource(std::vector<std::size_t> rows) const;

 protected:
  // Structure i whole for as long as it lives, for a rating: a structure that is not whole gets its
  // molecule and its finds back, and at the end its finds are packed again and the molecule let go.
  class Lent {
   public:
    Lent(StructureRanking& ranking, std::size_t i);
    ~Lent();
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    MOLECULE_MM& structure;

   private:
    StructureRanking& ranking_;
    std::size_t i_;
    bool lent_;
  };

  virtual std::string LastCell(std::size_t i) const = 0;
  virtual int CompareLast(std::size_t a, std::size_t b) const = 0;
  // The rating of structure i from its fragment formulas, stored as its value; false, with the value left,
  // when the fit was stopped.
  bool Rate(std::size_t i, const Stop& stop);

  // Structure i's formula, with its nominal mass.
  const EmpForm& Formula(std::size_t i) const { return formulas_[formulaOf_[i]]; }
  // Puts structure i's molecule, read back, into the structure; false when the record does not read.
  bool ReadBack(std::size_t i) const;
  // Structure i's fragment masses and found names, in list order, where they are kept.
  std::vector<int32_t> MassList(std::size_t i) const;
  std::vector<std::string> NameList(std::size_t i) const;
  // Structure i's masses as packed, when it is not whole.
  bool PackedMasses(std::size_t i, std::span<const uint32_t>& masses) const;

  atomtab& atoms_;
  StructureRecords records_;  // the molecules, structure i's at i
  // Made once for the list and never moved: a moved structure would lose its lists. What Structure puts
  // back into them is a cache of the records and the packed finds, which the const accessor fills.
  std::unique_ptr<MOLECULE_MM[]> structures_;
  // Beside each structure: its finds, packed, until it is made whole (its lists then hold them). One byte
  // a structure, not one bit: the worker reads its structure's while the GUI thread sets another's.
  std::unique_ptr<FoundLists::Packed[]> packed_;
  std::unique_ptr<uint8_t[]> whole_;
  FoundLists found_;
  std::size_t count_ = 0;
  std::vector<EmpForm> formulas_;        // the distinct formulas of the structures
  std::vector<uint32_t> formulaOf_;      // of each structure, its place in formulas_
  TranSpec spectrumCopy_;
  spectrum spectrum_;
};
