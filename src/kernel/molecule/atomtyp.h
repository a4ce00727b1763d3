// Atom types: what an atom must look like (name, charge, radical state,
// valence), and the same with a fixed hydrogen count.
//
// The name "A" is the wildcard: Matches() and the molecule's atom tests let it
// stand for any name, while operator== treats it as an ordinary name.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "kernel/foundation/string_tg.h"

class ATOMTYP {
 public:
  STRING_TG name;       // element symbol or another atom name of the input
  int8_t charge = 0;    // the text form knows -3..+3
  int8_t radical = 0;   // not 0 for a radical
  int8_t valence = 1;   // total valence: bonds to heavy atoms plus hydrogens

  ATOMTYP() = default;
  ATOMTYP(const ATOMTYP& other) { *this = other; }
  ~ATOMTYP() = default;

  // Self-assignment leaves the type unchanged.
  ATOMTYP& operator=(const ATOMTYP& other);
  // The formula enumeration copies through this name; same effect as operator=.
  void Assign(const ATOMTYP& other) { *this = other; }

  // By name (byte order), then charge, radical, valence as signed numbers.
  bool operator<(const ATOMTYP& other) const;
  // Identity of types: the wildcard has no special meaning here.
  bool operator==(const ATOMTYP& other) const;
  bool operator!=(const ATOMTYP& other) const { return !(*this == other); }

  // Compatibility: true when either name is "A", else all four fields equal.
  bool Matches(const ATOMTYP& other) const;

  // Writes the text form in one piece, e.g. "C  no\t NO\t 4 " for neutral
  // carbon of valence 4. A charge outside -3..+3 is a fatal stop.
  std::ostream& operator<<(std::ostream& out) const;
};

// Writes the text form of `t` (the generator input writer uses this form).
std::ostream& operator<<(std::ostream& out, const ATOMTYP& t);

class ATOMTYP_H : public ATOMTYP {
 public:
  int32_t h_count = 0;  // hydrogens the atom carries

  ATOMTYP_H() = default;
  ATOMTYP_H(const ATOMTYP_H& other) : ATOMTYP(other), h_count(other.h_count) {}

  ATOMTYP_H& operator=(const ATOMTYP_H& other);
  bool operator==(const ATOMTYP_H& other) const;
  bool operator!=(const ATOMTYP_H& other) const { return !(*this == other); }
};

// Reads one atom type word by word, in the short form the text form writes
// (name, charge, radical, valency) or the long form (name, flag, charge,
// flag, radical, count, valency). A two-character name is stored as upper
// then lower case ("CL" -> "Cl"). Integers are whole decimal tokens that must
// fit their field. The first bad or missing word appends one message to
// "karven.wrn" of the run folder and gives false; fields stored before it stay stored. The
// hydrogen count of an ATOMTYP_H is not touched.
bool ReadAT(ATOMTYP& t, std::istream& in);

// The stored form of an atom name read from a file: a name of exactly two
// characters gets its first in upper and its second in lower case ("CL" and
// "cl" become "Cl"), others stay as read. Every reader of atom names applies
// it, so that a name compares equal wherever it was read.
void NormaliseAtomName(STRING_TG& name);
