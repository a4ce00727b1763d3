/*
 * Turns hex text and files into byte vectors, and short descriptions into molecules that the KBF
 * tests can store and compare. Fixture text goes through the same parser as hex written in a test,
 * so both follow the same rules. A description lists only heavy atoms with their hydrogens and
 * free valences; the type counts are worked out from them before the molecule is sized and filled.
 * Bad fixtures and descriptions throw, so a test stops at its faulty input, whereas molecule
 * comparison returns text to print.
 */
#include "kbf/kbf_test_util.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace kbf_test {

std::filesystem::path DataDir() { return KARVEN_TEST_DATA; }

// Works line by line so that '#' cuts off only the rest of its own line. Bytes must be separated
// by white space: "01 02 # x" gives two bytes, while "0102" throws because the word is not two
// characters long.
Bytes ParseHex(const std::string& text) {
  Bytes out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word.size() != 2) throw std::runtime_error("bad hex byte: " + word);
      out.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
  }
  return out;
}

Bytes ReadHexFixture(const std::string& name) {
  std::ifstream in(DataDir() / name);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::stringstream text;
  text << in.rdbuf();
  return ParseHex(text.str());
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
Bytes ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Bytes 00 00 03 1D give 3 * 256 + 29 = 797. Each byte is widened before the shift so that a high
// first byte does not run into the sign of an int, and at() throws when fewer than four bytes are
// left.
uint32_t BE32(const Bytes& b, size_t at) {
  return (uint32_t{b.at(at)} << 24) | (uint32_t{b.at(at + 1)} << 16) | (uint32_t{b.at(at + 2)} << 8) |
         uint32_t{b.at(at + 3)};
}

// Overwrites four existing bytes and never lengthens the vector; a position too near the end
// throws.
void PutBE32(Bytes& b, size_t at, uint32_t v) {
  b.at(at) = static_cast<uint8_t>(v >> 24);
  b.at(at + 1) = static_cast<uint8_t>(v >> 16);
  b.at(at + 2) = static_cast<uint8_t>(v >> 8);
  b.at(at + 3) = static_cast<uint8_t>(v);
}

void Build(const MolDesc& desc, Molecule& m) {
  int hydrogens = 0;
  int free_valences = 0;
  std::vector<uint32_t> counts(desc.types.size(), 0);
  for (const AtomDesc& a : desc.atoms) {
    hydrogens += a.h;
    free_valences += a.fv;
    // at() makes an atom with an unknown type index throw here, before the molecule is touched.
    counts.at(static_cast<size_t>(a.type))++;
  }
  for (size_t t = 0; t < desc.types.size(); ++t) {
    const std::string& n = desc.types[t].name;
    // Hydrogens and free valences are numbers on the heavy atoms, not atoms of their own, so the
    // first loop cannot count them under their types. Their totals replace the count here.
    if (n == "H" || n == "(H)") counts[t] = static_cast<uint32_t>(hydrogens);
    if (n == "FV" || n == "(FV)") counts[t] = static_cast<uint32_t>(free_valences);
  }
  const int types = static_cast<int>(desc.types.size());
  const int atoms = static_cast<int>(desc.atoms.size());
  // The molecule needs its room before the counts are set, and || keeps that order and stops at
  // the first refusal.
  if (!m.allocate(types, atoms, hydrogens + free_valences) || !m.setTypeC(types) || !m.setAtomC(atoms) ||
      !m.setHC(hydrogens) || !m.setFVC(free_valences)) {
    throw std::runtime_error("cannot size the molecule");
  }
  for (int t = 0; t < types; ++t) {
    const TypeDesc& ts = desc.types[static_cast<size_t>(t)];
    m.atomType(t).set(ts.name.c_str(), ts.valence, static_cast<uint32_t>(ts.bracket), counts[static_cast<size_t>(t)]);
  }
  // The bond orders below are added, so the table has to start at zero. A bond listed twice with
  // order 1 therefore becomes a double bond.
  m.clearCtab();
  for (int i = 0; i < atoms; ++i) {
    const AtomDesc& a = desc.atoms[static_cast<size_t>(i)];
    if (!m.atom(i).set(a.type, a.h, a.fv)) throw std::runtime_error("atom beyond a byte");
  }
  for (const BondDesc& b : desc.bonds) m.Ctab(b.i, b.j).order += static_cast<uint32_t>(b.order);
  m.setMolName(desc.name.c_str());
  m.setEnergy(desc.energy);
}

MolDesc Methane() {
  MolDesc s;
  s.types = {{"C", 4}, {"H", 1}};
  s.atoms = {{0, 4, 0}};
  s.name = "methane";
  return s;
}

// Build derives the counts C 2, O 1 and H 3 + 2 + 1 = 6. The type list tests rely on "H" being the
// last of the three types.
MolDesc Ethanol() {
  MolDesc s;
  s.types = {{"C", 4}, {"O", 2}, {"H", 1}};
  s.atoms = {{0, 3, 0}, {0, 2, 0}, {1, 1, 0}};
  s.bonds = {{0, 1}, {1, 2}};
  s.name = "ethanol";
  s.energy = 3.25f;
  return s;
}

// Stops at the first difference. The counts come first because the loops below run over the sizes
// of a and index b with them. Energies are compared exactly, and a NaN differs even from itself.
std::string Difference(const Molecule& a, const Molecule& b) {
  std::ostringstream d;
  if (a.typeC() != b.typeC()) d << "type count " << a.typeC() << " vs " << b.typeC();
  else if (a.atomC() != b.atomC()) d << "atom count " << a.atomC() << " vs " << b.atomC();
  else if (a.hydrogenC() != b.hydrogenC()) d << "hydrogens " << a.hydrogenC() << " vs " << b.hydrogenC();
  else if (a.freeValC() != b.freeValC()) d << "free valences " << a.freeValC() << " vs " << b.freeValC();
  else if (std::strcmp(a.molName(), b.molName()) != 0) d << "name '" << a.molName() << "' vs '" << b.molName() << "'";
  else if (!(a.getEnergy() == b.getEnergy())) d << "energy " << a.getEnergy() << " vs " << b.getEnergy();
  if (!d.str().empty()) return d.str();
  for (int t = 0; t < static_cast<int>(a.typeC()); ++t) {
    const AtomType& x = a.atomType(t);
    const AtomType& y = b.atomType(t);
    if (std::strcmp(x.name(), y.name()) != 0 || x.valence != y.valence || x.bracket != y.bracket ||
        x.count != y.count) {
      d << "type " << t << ": " << x.name() << "/" << x.valence << "/" << x.bracket << "/" << x.count << " vs "
        << y.name() << "/" << y.valence << "/" << y.bracket << "/" << y.count;
      return d.str();
    }
  }
  for (int i = 0; i < static_cast<int>(a.atomC()); ++i) {
    const Atom& x = a.atom(i);
    const Atom& y = b.atom(i);
    if (x.type != y.type || x.h != y.h || x.fv != y.fv) {
      // The braces turn the small atom fields into int, since a byte would be printed as a
      // character.
      d << "atom " << i << ": " << int{x.type} << "," << int{x.h} << "," << int{x.fv} << " vs " << int{y.type}
        << "," << int{y.h} << "," << int{y.fv};
      return d.str();
    }
    // With j below i, each pair of atoms is compared once and the diagonal is left out.
    for (int j = 0; j < i; ++j) {
      if (a.Ctab(i, j).order != b.Ctab(i, j).order) {
        d << "bond " << j << "-" << i << ": " << a.Ctab(i, j).order << " vs " << b.Ctab(i, j).order;
        return d.str();
      }
    }
  }
  return "";
}

// Searches from the end for the last error, then reads the number behind the next '<'. The
// conversion stops at the first character that is no digit, so "<12>" gives 12.
int LastErrorCode(const std::string& log) {
  const size_t at = log.rfind("KBF ERROR [");
  if (at == std::string::npos) return 0;
  const size_t lt = log.find('<', at);
  return std::stoi(log.substr(lt + 1));
}

}  // namespace kbf_test
