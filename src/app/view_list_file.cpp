/*
 * Converts the structures one by one into records of a temporary KBF file and renames it to the
 * target once all are written, so a reported failure leaves an existing file at `path` untouched.
 */
#include "app/view_list_file.h"

#include <cstdio>
#include <filesystem>

#include "kbf/kbf.h"
#include "kernel/convert/kbf_convert.h"

bool WriteViewFile(const std::string& path, const std::vector<StructureRanking::Viewed>& list, std::string& error) {
  const std::string temporary = path + ".part";
  std::error_code ec;
  // Clears what an interrupted run may have left; a missing file is no error here.
  std::filesystem::remove(temporary, ec);
  {
    KBF store;
    store.open(temporary, KBF::kCreate | KBF::k2D);
    if (store.fail() != 0) {
      error = "cannot create " + temporary;
      return false;
    }
    for (const StructureRanking::Viewed& v : list) {
      Molecule record;
      // A structure that cannot be converted is left out, and the call can still succeed.
      if (!Konvert_MOLECULE_to_Molecule(*v.molecule, record)) continue;
      record.setMolName(v.name.c_str());
      store.addMolecule(record);
      if (store.fail() != 0) {
        error = "cannot write " + temporary;
        store.close();
        std::filesystem::remove(temporary, ec);
        return false;
      }
    }
    store.close();
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot write " + path + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}
