// libFuzzer target: the viewer's SD import on any bytes. A record that is taken must come out as a molecule
// whose every heavy atom has exactly its type's valence in bonds, hydrogens and free valences. Built by
// tools/fuzz/build_viewer.sh.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "gui/user_messages.h"
#include "kbf/kbf_molecule.h"
#include "viewer/sd_file.h"

namespace {

class QuietMessages : public UserMessages {
 public:
  void Message(const std::string&) override {}
  bool Query(const std::string&) override { return false; }
  void Beep() override {}
};

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  QuietMessages messages;
  MolfileRecord record;
  if (!ReadMolfileRecord(in, record, messages)) return 0;
  Molecule molecule;
  if (!ImportMolfileRecord(record, molecule, messages)) return 0;
  int atoms = static_cast<int>(molecule.atomC());
  Require(atoms >= 1 && atoms <= static_cast<int>(record.atoms.size()));
  unsigned hydrogens = 0, free_valences = 0;
  for (int i = 0; i < atoms; ++i) {
    int sum = molecule.atom(i).h + molecule.atom(i).fv;
    for (int j = 0; j < atoms; ++j) {
      if (j != i) sum += static_cast<int>(molecule.Ctab(i, j).order);
    }
    Require(sum == molecule.TypeOfAtom(i).valence);
    hydrogens += molecule.atom(i).h;
    free_valences += molecule.atom(i).fv;
  }
  Require(hydrogens == molecule.hydrogenC() && free_valences == molecule.freeValC());
  return 0;
}
