// Generated structures leave the workbench in three ways: shown by the structure viewer kbfview through the
// temporary KBF file, exported as an MDL SD file, and the 2D editor drafo started in the substructure folder
// so that the user can draw substructures for the goodlist and badlist. Programs are started by absolute
// path, without a shell, and this process's working folder never changes. A long list is handed over
// from its records one structure at a time (StructureSource), so that it is never whole in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Launcher;
class MOLECULE;
class StructureRecords;

namespace structure_handover {

inline constexpr const char* kNoMolecules = "No Molecules !";
inline constexpr const char* kKbfNotWritten = "Temporary KBF file cannot be written:";

// One structure the caller holds, to hand over; `rating` is used by the named variant of the viewer
// hand-over.
struct Item {
  const MOLECULE* molecule = nullptr;
  float rating = 0.0f;
};

// A list to hand over, read one structure at a time while it is written: `count` structures in list
// order, structure k (null when it cannot be read: it is left out and counted as one that cannot be
// converted) and its rating (unset: 0).
struct StructureSource {
  std::size_t count = 0;
  std::function<std::shared_ptr<const MOLECULE>(std::size_t k)> structure;
  std::function<float(std::size_t k)> rating;
};

// The structures of a result list kept as records (oldest first), newest first; the source keeps the list.
StructureSource NewestFirst(std::shared_ptr<const StructureRecords> records);

// The name of a rated structure in the viewer: "%.3f" of 100 minus its rating.
std::string RankedName(float rating);

// Writes the structures (in list order) into the temporary KBF file of the paths record, named by their
// rating when `named`, and starts "<bin>/kbfview" in the temporary folder with the bare file name. The
// message to show: kNoMolecules for an empty list, kKbfNotWritten with the system's reason, the number of
// structures that could not be converted, a failed start; empty when all went well. ViewFrom reads each
// structure only as it writes it.
std::string View(const std::vector<Item>& items, bool named, Launcher& launcher);
std::string ViewFrom(const StructureSource& list, bool named, Launcher& launcher);

struct SdResult {
  bool ok = false;
  int written = 0;
  int skipped = 0;     // structures the SD writer refused
  std::string error;   // why the file could not be written
  bool replaced_link = false;  // a symbolic link stood at the path; the file replaced the link itself
};
// Writes one SD record per structure (hydrogens implicit), in list order, into `path` through a temporary
// file renamed at the end; an empty list gives an empty file. ExportSdFrom reads each structure only as it
// writes it.
SdResult ExportSd(const std::vector<const MOLECULE*>& molecules, const std::string& path);
SdResult ExportSdFrom(const StructureSource& list, const std::string& path);
// The message after an export: empty when all was written to a file of that name.
std::string ExportMessage(const SdResult& result, const std::string& path);

// Starts "<bin>/drafo" without arguments in the substructure folder; the message for a failed start, else
// empty.
std::string StartEditor(Launcher& launcher);

}  // namespace structure_handover
