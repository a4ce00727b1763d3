// The coordinate files the viewer saves the shown molecule in: a one-record KBF list, a PDB file, a Vantix
// file ".vx3" and an SD record (V2000). Coordinates are in angstrom; the three text formats multiply them by
// the export scale. Every file is written beside its target and renamed over it, so that a failed write
// leaves the old file as it was. Status 0, or 6 when the file cannot be written (or an SD record would need
// more than 999 atom or bond lines); the KBF list gives the store's code.
#pragma once

#include <ctime>
#include <string>

class Molecule;
class UserMessages;

inline constexpr int kWriteFailed = 6;

// The texts of the three formats. The Vantix text tells each element it has no order number for, and
// writes it as carbon.
std::string PdbText(const Molecule& molecule, float scale);
std::string VantixText(const Molecule& molecule, float scale, UserMessages& messages);
// `file_name` names the record (without its folder); `now` is the local time of the record's header line.
// Empty for more than 999 atom or bond lines.
std::string MolfileText(const Molecule& molecule, float scale, const std::string& file_name, const std::tm& now);

// The element order number of the Vantix format for a type name in any case; 0 for one it has none for.
int VantixOrderNumber(const std::string& type_name);

int WritePdbFile(const std::string& path, const Molecule& molecule, float scale);
int WriteVantixFile(const std::string& path, const Molecule& molecule, float scale, UserMessages& messages);
int WriteMolfile3D(const std::string& path, const Molecule& molecule, float scale);
int SaveMoleculeKbf(const std::string& path, const Molecule& molecule);

// Writes the text through a temporary file beside `path` and a rename; 0 or kWriteFailed.
int ReplaceFile(const std::string& path, const std::string& text);
