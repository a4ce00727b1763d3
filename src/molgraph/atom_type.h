// Atom types: the sets of atoms a pattern atom admits. Four kinds: any atom,
// one standard atom, a list of alternative atoms, and an element class used
// in mass-spectra interpretation.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "molgraph/atom.h"
#include "molgraph/serializable.h"

namespace karven4 {

// Common interface of the atom kinds a pattern can hold. Matches is the test against a real atom;
// the Min and Max pairs give the bounds of charge and radical, and Charge gives a single figure
// for callers that cannot use a range. Objects are handled through this base, hence the virtual
// destructor and Clone.
class AtomType : public Serializable {
 public:
  ~AtomType() override = default;

  void Serialize(std::ostream& os) const override = 0;
  // Same kind and same content.
  virtual bool IsEqual(const AtomType& other) const = 0;
  // Returns a new object that the caller owns and has to delete. Overrides narrow the return type,
  // so cloning a known kind needs no cast.
  virtual AtomType* Clone() const = 0;
  virtual bool Matches(const Atom& atom) const = 0;
  virtual void WriteText(std::ostream& os) const = 0;
  // Fills this object from text of its own kind. The text need not say which kind it is
  // (AtomTypeAny writes nothing at all), so the caller has to know the kind beforehand or go
  // through AtomTypeFactory.
  virtual std::istream& ReadText(std::istream& is) = 0;
  virtual const char* Symbol() const = 0;
  virtual int Charge() const = 0;
  virtual int MinCharge() const = 0;
  virtual int MaxCharge() const = 0;
  virtual int MinRadical() const = 0;
  virtual int MaxRadical() const = 0;
  virtual bool IsHydrogen() const = 0;
  virtual std::string ToString(bool verbose) const = 0;

  // The left operand's override decides, so an IsEqual has to answer the same with the operands
  // exchanged, also for two different kinds.
  bool operator==(const AtomType& other) const { return IsEqual(other); }
  bool operator!=(const AtomType& other) const { return !IsEqual(other); }
};

std::ostream& operator<<(std::ostream& os, const AtomType& type);
// Reads into an existing object and so cannot change its kind; AtomTypeFactory is the way to read
// a kind not known in advance.
std::istream& operator>>(std::istream& is, AtomType& type);

class AtomTypeAny : public AtomType {
 public:
  void Serialize(std::ostream& os) const override;
  bool IsEqual(const AtomType& other) const override;
  AtomTypeAny* Clone() const override { return new AtomTypeAny(*this); }
  // Admits the atom without looking at it, so the charge and radical bounds below do not restrict
  // the match: an atom of charge 4 is admitted although MaxCharge() is 3.
  bool Matches(const Atom&) const override { return true; }
  void WriteText(std::ostream&) const override {}
  std::istream& ReadText(std::istream& is) override { return is; }
  // The pointer leads into this object and is valid only as long as the object lives.
  const char* Symbol() const override { return symbol_; }
  int Charge() const override { return 0; }
  int MinCharge() const override { return -3; }
  int MaxCharge() const override { return 3; }
  int MinRadical() const override { return 0; }
  int MaxRadical() const override { return 1; }
  // True is kept for types that admit hydrogen alone; this one admits hydrogen among others.
  bool IsHydrogen() const override { return false; }
  std::string ToString(bool verbose) const override;

 private:
  char symbol_[2] = {'A', '\0'};
};

// Admits exactly the atoms equal to the one it holds. Minimum and maximum therefore coincide: a
// stored charge of 1 gives the range 1 to 1, and a radical gives 1 to 1 as well.
class AtomTypeStd : public AtomType {
 public:
  AtomTypeStd() = default;  // neutral carbon
  AtomTypeStd(const char* symbol, int radical, int charge);
  explicit AtomTypeStd(const Atom& atom) : atom_(atom) {}
  AtomTypeStd& operator=(const Atom& atom) {
    atom_ = atom;
    return *this;
  }

  const Atom& GetAtom() const { return atom_; }

  void Serialize(std::ostream& os) const override;
  bool IsEqual(const AtomType& other) const override;
  AtomTypeStd* Clone() const override { return new AtomTypeStd(*this); }
  bool Matches(const Atom& atom) const override { return atom == atom_; }
  void WriteText(std::ostream& os) const override { atom_.WriteText(os); }
  std::istream& ReadText(std::istream& is) override;
  const char* Symbol() const override { return atom_.Symbol(); }
  int Charge() const override { return atom_.Charge(); }
  int MinCharge() const override { return atom_.Charge(); }
  int MaxCharge() const override { return atom_.Charge(); }
  int MinRadical() const override { return atom_.IsRadical() ? 1 : 0; }
  int MaxRadical() const override { return atom_.IsRadical() ? 1 : 0; }
  // Code 0 is hydrogen.
  bool IsHydrogen() const override { return atom_.Code() == 0; }
  std::string ToString(bool verbose) const override;

 private:
  Atom atom_;
};

class AtomTypeMulti : public AtomType {
 public:
  AtomTypeMulti() = default;

  // Equal atoms are not merged. Repeats change nothing for Matches but do count in IsEqual, which
  // compares multisets.
  void Append(const Atom& atom) { members_.push_back(atom); }
  // First equal member, -1 when none.
  int IndexOf(const Atom& atom) const;
  const std::vector<Atom>& Members() const { return members_; }

  void Serialize(std::ostream& os) const override;
  // Equal as multisets: {N, N} differs from {N, O} in either direction.
  bool IsEqual(const AtomType& other) const override;
  AtomTypeMulti* Clone() const override { return new AtomTypeMulti(*this); }
  // One equal member is enough, so a type without members matches no atom.
  bool Matches(const Atom& atom) const override { return IndexOf(atom) >= 0; }
  void WriteText(std::ostream& os) const override;
  // All members or none: a failed read keeps the old members.
  std::istream& ReadText(std::istream& is) override;
  // Symbol and charges of a type without members are "?" and 0.
  const char* Symbol() const override;
  // Several members may carry different charges; the lower bound stands for them all where one
  // figure is wanted.
  int Charge() const override { return MinCharge(); }
  int MinCharge() const override;
  int MaxCharge() const override;
  int MinRadical() const override;
  int MaxRadical() const override;
  // Only a list of exactly one hydrogen counts: {H} gives true, while {H, C} and the empty list
  // give false.
  bool IsHydrogen() const override { return members_.size() == 1 && members_[0].Code() == 0; }
  std::string ToString(bool verbose) const override;

 private:
  std::vector<Atom> members_;
};

class AtomTypeMs : public AtomType {
 public:
  // The values run from 0 without gaps, and kClassCount has to stay one above the highest. A class
  // is stored and passed as a plain int.
  enum ElementClass { kAny = 0, kHeavy = 1, kCarbon = 2, kHetero = 3, kNElectrons = 4, kHeavyNoNElectrons = 5 };
  static constexpr int kClassCount = 6;

  AtomTypeMs() = default;
  // Charge comes before radical here, the reverse of the AtomTypeStd constructor. Any nonzero
  // radical is stored as 1, so 2 and 1 build equal types.
  AtomTypeMs(int elementClass, int charge, int radical)
      : radical_(static_cast<uint8_t>(radical != 0)), charge_(charge), class_(elementClass) {}

  int Class() const { return class_; }
  static bool ClassAdmits(int elementClass, int code);
  static const char* ClassKeyword(int elementClass);

  void Serialize(std::ostream& os) const override;
  bool IsEqual(const AtomType& other) const override;
  AtomTypeMs* Clone() const override { return new AtomTypeMs(*this); }
  bool Matches(const Atom& atom) const override;
  void WriteText(std::ostream& os) const override;
  std::istream& ReadText(std::istream& is) override;
  // Yields the keyword of the class, not the symbol of an element.
  const char* Symbol() const override { return ClassKeyword(class_); }
  int Charge() const override { return charge_; }
  int MinCharge() const override { return charge_; }
  int MaxCharge() const override { return charge_; }
  int MinRadical() const override { return radical_; }
  int MaxRadical() const override { return radical_; }
  bool IsHydrogen() const override { return false; }
  std::string ToString(bool verbose) const override;

 private:
  uint8_t radical_ = 0;
  int charge_ = 0;
  int class_ = kAny;
};

// Reads and writes atom types of any kind behind a keyword.
class AtomTypeFactory {
 public:
  AtomTypeFactory();
  // A copy would take over the raw pointers in prototypes_ and so share the prototypes of its
  // source.
  AtomTypeFactory(const AtomTypeFactory&) = delete;
  AtomTypeFactory& operator=(const AtomTypeFactory&) = delete;

  std::istream& Read(std::istream& is);
  std::ostream& Write(std::ostream& os, const AtomType& type);
  // The prototype of the kind last read or written; null before the first.
  // Clone it to keep the value.
  const AtomType* Current() const { return current_ < 0 ? nullptr : prototypes_[current_]; }
  int CurrentIndex() const { return current_; }
  const std::vector<std::string>& Keywords() const { return keywords_; }

 private:
  std::vector<std::string> keywords_;
  AtomTypeAny any_;
  AtomTypeMulti multi_;
  AtomTypeStd std_;
  AtomTypeMs ms_;
  std::vector<AtomType*> prototypes_;
  // Index into prototypes_; -1 until a kind has been read or written, which is what makes
  // Current() return null.
  int current_ = -1;
};

std::istream& operator>>(std::istream& is, AtomTypeFactory& factory);

}  // namespace karven4
