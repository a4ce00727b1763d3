// The answer of one classifier on one prepared spectrum: yes, no or none, with its precision in percent.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

class Classif;

class ClassErg {
 public:
  // The orders of result lists, each handed to the sort or sorted insert of its list: by name; by answer (yes,
  // no, none) then text (letter case ignored) then name; by answer then precision, the highest first.
  using Order = bool (*)(const ClassErg& a, const ClassErg& b);
  static bool ByName(const ClassErg& a, const ClassErg& b);
  static bool ByAnswerThenText(const ClassErg& a, const ClassErg& b);
  static bool ByAnswerThenPrecision(const ClassErg& a, const ClassErg& b);

  ClassErg() = default;
  ClassErg(const ClassErg& o) { *this = o; }
  ClassErg& operator=(const ClassErg& o);

  // Evaluates `c` with the minimum precision p; false, and this result invalid, when the classifier is
  // invalid or becomes so while it is evaluated.
  bool Set(Classif& c, float p);

  // Answers of an invalid result are logged ("classifier result unknown") and false.
  bool Yes() const;
  bool No() const;
  bool IsYes(float t) const { return yes && precision >= t; }
  bool IsNo(float t) const { return no && precision >= t; }

  bool operator==(const ClassErg& o) const;
  bool operator!=(const ClassErg& o) const { return !(*this == o); }

  bool valid = false;
  bool yes = false;
  bool no = false;
  std::string name;
  std::string text;
  float value = 0.0f;
  float precision = 0.0f;
  uint8_t type = 0;
};

// One line for an answered result, nothing for a valid result without an answer; an invalid result is
// logged ("bad classifier-result") and prints nothing.
std::ostream& operator<<(std::ostream& out, const ClassErg& r);
