// Writes every record of an SD file, as the viewer imports it, to FOLDER/<n>.sdf and FOLDER/<n>.pdb (n the
// record's number from 1) with the viewer's writers at export scale 1, for readers of other programs.
// usage: karven_viewer_write_coordinates INPUT.sdf FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "kbf/kbf_molecule.h"
#include "platform/user_messages.h"
#include "viewer/molecule_writers.h"
#include "viewer/sd_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INPUT.sdf FOLDER\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  RecordingUserMessages messages;
  int n = 0;
  for (MolfileRecord record; ReadMolfileRecord(in, record, messages);) {
    Molecule molecule;
    if (!ImportMolfileRecord(record, molecule, messages)) {
      std::fprintf(stderr, "record %d refused\n", n + 1);
      return 1;
    }
    const std::string base = std::string(argv[2]) + "/" + std::to_string(++n);
    if (WriteMolfile3D(base + ".sdf", molecule, 1.0f) != 0 || WritePdbFile(base + ".pdb", molecule, 1.0f) != 0) {
      std::fprintf(stderr, "record %d not written\n", n);
      return 1;
    }
  }
  std::printf("%d\n", n);
  return n > 0 ? 0 : 1;
}
