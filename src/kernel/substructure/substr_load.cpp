// Loading a substructure from a substructure file, an MDL molfile or SD file,
// or a KBF list.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "kbf/kbf.h"
#include "kbf/kbf_molecule.h"
#include "kernel/foundation/messages.h"
#include "kernel/foundation/stream_line.h"
#include "kernel/convert/kbf_convert.h"
#include "kernel/files/molfile.h"
#include "kernel/substructure/lese_util.h"
#include "kernel/substructure/substr_inp.h"

namespace {

// A FIFO or device must not block a run: only regular files are opened.
bool OpensForReading(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream probe(path);
  return probe.is_open();
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void ClearTarget(SUBSTR_INP& target) {
  target.Clear();
  target.closed = 0;
  target.with_2d_coords = 0;
  target.symmetry_group = "";
  target.sub_res_files.X1Used() = 0;
  target.sub_res_data.X1Used() = 0;
  target.branches.X1Used() = 0;
}

bool FromSubstructureFile(SUBSTR_INP& target, const std::string& path, int n) {
  std::ifstream in(path);
  if (!in.is_open()) return false;
  target.source_folder = FolderOf(path).c_str();
  const std::streampos start = in.tellg();
  for (int k = 1; k <= n; ++k) {
    in >> target;
    if (!target.read_ok) {
      // The reader's message names the item; the line and the file follow.
      const std::string note = kernel::LineNote(kernel::StreamLine(in, start), path);
      if (!note.empty()) AppendWarningFile(note.c_str());
      return false;
    }
  }
  return true;
}

// A molecule too large for the pattern's n x n bond table is no substructure.
bool FitsPattern(const MOLECULE& mol) {
  long long atoms = mol.HeavyAtoms();
  for (int i = 1; i <= mol.HeavyAtoms(); ++i) atoms += mol.hanz(KPOS, i);
  return atoms <= kernel::substr::kMaxAtoms;
}

bool FromMolfile(SUBSTR_INP& target, const std::string& path, int n, int64_t position) {
  MOLECULE mol;
  if (position == -1) {
    VEK_1D<int32_t> positions;
    const int records = IndexSDFile(path.c_str(), positions);
    if (records >= n) {
      position = positions(KPOS, n);
    } else if (records == 0 && n == 1) {
      // A single molfile need not end in "$$$$": its record starts the file.
      position = 0;
    } else {
      return false;
    }
  }
  if (position < 0 || !ReadMolfile(mol, path.c_str(), position) || !FitsPattern(mol)) return false;
  return Konvert_MOLECULE_to_SUBSTR_INP(mol, target);
}

// Molecule n (from 1) of the list; false when the store refuses it.
bool ReadKbfRecord(const std::string& path, int mode, int n, Molecule& record) {
  KBF store;
  store.open(path, mode);
  if (store.fail() != 0) return false;
  if (store.molC() < static_cast<unsigned long>(n)) return false;
  store.getMolecule(static_cast<unsigned long>(n - 1), record);
  return store.fail() == 0;
}

bool FromKbf(SUBSTR_INP& target, const std::string& path, int n) {
  Molecule record;
  // A list written without positions still holds its molecules: read it
  // without coordinates rather than refuse it.
  if (!ReadKbfRecord(path, KBF::kRead | KBF::k2D, n, record)) {
    Molecule plain;
    if (!ReadKbfRecord(path, KBF::kRead, n, plain)) return false;
    record = plain;
  }
  MOLECULE mol;
  if (!Konvert_Molecule_to_MOLECULE(record, mol) || !FitsPattern(mol)) return false;
  Konvert_MOLECULE_to_SUBSTR_INP(mol, target);
  target.symmetry_group = "";
  return true;
}

}  // namespace

bool Lese_SUBSTR(SUBSTR_INP& target, const STRING_TG& path_text, int8_t& kind, int n, int64_t position) {
  STRING_TG normal = path_text;
  normal.Replace('\\', '/');
  const std::string path = normal.Text();
  if (!OpensForReading(path)) {
    AppendWarningFile((std::string("Couldn't open ") + path_text.Text() + " !\n").c_str());
    return false;
  }
  if (n < 1) {
    kind = kSubstrFileAny;
    return false;
  }
  if (kind == kSubstrFileSubstr || kind == kSubstrFileAny) {
    ClearTarget(target);
    if (FromSubstructureFile(target, path, n)) {
      kind = kSubstrFileSubstr;
      return true;
    }
  }
  if ((kind == kSubstrFileMolfile || kind == kSubstrFileAny) && IsV3000Molfile(path.c_str(), position < 0 ? 0 : position)) {
    AppendWarningFile((std::string("The molfile\t") + path_text.Text() +
                       " is in the V3000 format, which cannot be read; save it as V2000 !\n")
                          .c_str());
    kind = kSubstrFileAny;
    return false;
  }
  if (kind == kSubstrFileMolfile || kind == kSubstrFileAny) {
    ClearTarget(target);
    if (FromMolfile(target, path, n, position)) {
      kind = kSubstrFileMolfile;
      return true;
    }
  }
  if (kind == kSubstrFileKbf || kind == kSubstrFileAny) {
    ClearTarget(target);
    if (FromKbf(target, path, n)) {
      kind = kSubstrFileKbf;
      return true;
    }
  }
  kind = kSubstrFileAny;
  return false;
}
