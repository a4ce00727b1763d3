// A KBF molecule list as the list viewer shows it: the file is read whole into memory and closed at once, so
// that the program that wrote it may delete or rewrite it while the list is shown. Records are decoded and
// laid out only when a cell asks for them: those without 2D points by the molecule driver's DISPLAY, those
// with points keep them (with the aspect the store's per-axis scaling took away), and every drawing is then
// fitted into the cell's square with one scale for both axes.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kbf/kbf.h"
#include "kbf/kbf_molecule.h"

class ZUGRIFF;

namespace kbfview {

// The second line of a message about a list the store refused, from the store's fail state.
std::string StoreReason(int fail);

// Moves and scales the 2D points (heavy atoms, hydrogens and free valences) alike on both axes so that the
// drawing fills the structure drawing's square below its title band, with room for the labels, and its
// bonds are at most about a sixth of the square. Nothing for a record without points.
void FitToCell(Molecule& molecule);

class KbfList {
 public:
  // Laid-out records kept at most; a screen of the smallest cells needs about 100.
  static constexpr std::size_t kKeptRecords = 2000;

  // The driver lays out records without points; it must outlive the list.
  explicit KbfList(ZUGRIFF& driver);
  KbfList(const KbfList&) = delete;
  KbfList& operator=(const KbfList&) = delete;

  // Replaces the list with the file's. False, an empty list and the message to show (the reason on its
  // second line) when the file cannot be read as a KBF list.
  bool Load(const std::string& path, std::string* message);
  void Clear();

  std::size_t Size() const { return count_; }
  const std::string& Path() const { return path_; }

  // Record n (0-based) laid out for its cell; null when the record cannot be read or laid out.
  const Molecule* Cell(std::size_t n);
  // Record n as stored, with its points when it has any; false when it cannot be read.
  bool Record(std::size_t n, Molecule& out);

 private:
  struct Kept {
    Molecule molecule;
    bool ok = false;
    std::list<std::size_t>::iterator age;
  };
  // Reads record n from the store of the given mode, which is opened again after a failure.
  bool Read(KBF& store, int mode, std::size_t n, Molecule& out);

  ZUGRIFF& driver_;
  std::string path_;
  std::vector<uint8_t> bytes_;
  KBF plain_;   // the records without points
  KBF points_;  // with their 2D points, where the records hold them
  std::size_t count_ = 0;
  std::unordered_map<std::size_t, Kept> kept_;
  std::list<std::size_t> ages_;  // newest first
};

}  // namespace kbfview
