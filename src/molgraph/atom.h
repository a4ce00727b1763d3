// Atoms of the graph library: element, radical flag and charge, checked when
// set; AtomV also carries the atom's valence (its bond-order capacity).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "molgraph/serializable.h"

namespace karven4 {

class Atom : public Serializable {
 public:
  Atom() = default;  // neutral carbon, no radical
  Atom(const std::string& symbol, int radical, int charge);
  Atom(const char* symbol, int radical, int charge);
  Atom(int code, int radical, int charge);
  Atom(const Atom&) = default;
  Atom& operator=(const Atom&) = default;
  ~Atom() override = default;

  // Checks the values first (code, radical 0/1, charge -3..3, and for an
  // AtomV its valence); on a throw the atom keeps its old values.
  void Set(int code, int radical, int charge);
  void Set(const std::string& symbol, int radical, int charge);

  virtual void CheckValues() const;
  void Serialize(std::ostream& os) const override;
  virtual Atom* Clone() const { return new Atom(*this); }
  // Four bytes; a value out of range fails the stream and keeps the atom.
  std::istream& Deserialize(std::istream& is);

  int Code() const { return code_; }
  const char* Symbol() const;
  int Charge() const { return charge_; }
  bool IsRadical() const { return radical_ != 0; }
  int DefaultValence() const;
  // code + 65536 * radical + 16777216 * charge: orders by charge, then
  // radical flag, then element.
  int32_t Packed() const {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(code_)) |
                                (static_cast<uint32_t>(reserved_) << 8) | (static_cast<uint32_t>(radical_) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(charge_)) << 24));
  }

  bool operator==(const Atom& other) const { return Packed() == other.Packed(); }
  bool operator!=(const Atom& other) const { return !(*this == other); }
  bool operator<=(const Atom& other) const { return Packed() <= other.Packed(); }
  bool operator>=(const Atom& other) const { return Packed() >= other.Packed(); }

  // Valence states of the element (first fitting state wins).
  bool HasLonePair() const;
  bool HasDefaultValenceState() const;
  bool TrySetState(int radical, int charge);
  bool AdaptStateToValence(int valence);
  int GetValidValency(int valence) const;

  // ("C",0,false); sets boolalpha on the stream.
  void WriteText(std::ostream& os) const;
  // Syntax errors fail the stream and keep the atom; an unknown element
  // symbol in a well-formed text throws.
  std::istream& ReadText(std::istream& is);

  // Short: C, N+, O2-, C+*. Verbose: " Element:N Charge:+1 Radical:Yes".
  std::string ToString(bool verbose = false) const;

 protected:
  static void CheckArguments(int code, int radical, int charge);
  static int CodeOf(const std::string& symbol);

  int8_t code_ = 5;
  uint8_t reserved_ = 0;
  uint8_t radical_ = 0;
  int8_t charge_ = 0;
};

std::ostream& operator<<(std::ostream& os, const Atom& atom);
std::istream& operator>>(std::istream& is, Atom& atom);

class AtomV : public Atom {
 public:
  AtomV() = default;  // neutral carbon of valence 4
  // valence -1: default valence of the element + charge - radical.
  AtomV(const std::string& symbol, int valence, int radical, int charge);
  AtomV(const char* symbol, int valence, int radical, int charge);
  // Derives the valence by the rule above, without a check.
  explicit AtomV(const Atom& atom);
  AtomV(const AtomV&) = default;
  AtomV& operator=(const AtomV&) = default;
  ~AtomV() override = default;

  int Valence() const { return valence_; }

  void CheckValues() const override;
  // Byte 2, the packed value as decimal text, the valence byte.
  void Serialize(std::ostream& os) const override;
  AtomV* Clone() const override { return new AtomV(*this); }

  bool operator<(const AtomV& other) const {
    return Packed() < other.Packed() || (Packed() == other.Packed() && valence_ < other.valence_);
  }
  bool operator>(const AtomV& other) const { return other < *this; }
  bool operator<=(const AtomV& other) const { return !(*this > other); }
  bool operator>=(const AtomV& other) const { return !(*this < other); }

  // ("C",4,0,false)
  void WriteText(std::ostream& os) const;
  std::istream& ReadText(std::istream& is);
  // C(Val:4,Cha:0,Rad:0)
  std::string ToString() const;

 private:
  static int DerivedValence(const std::string& symbol, int radical, int charge);

  int8_t valence_ = 4;
};

std::ostream& operator<<(std::ostream& os, const AtomV& atom);
std::istream& operator>>(std::istream& is, AtomV& atom);

}  // namespace karven4
