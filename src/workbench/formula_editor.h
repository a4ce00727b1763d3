// The molecular formula editor without its window: every edit of the text is tested against the element
// symbols of the atom table and refused when it would make the text unreadable; the formula is valid when
// it holds an element, its double-bond equivalent is not negative and it is a neutral molecule (an odd-
// electron ion by parity). OK hands back the normalised text: the symbols in atom-table order, each with
// its count unless that is 1.
#pragma once

#include <cstddef>
#include <string>

#include "spectra/empform.h"

class atomtab;

class FormulaEditor {
 public:
  static constexpr std::size_t kMaxText = 30;
  static constexpr const char* kInvalid = "No valid Molecular Formula";

  explicit FormulaEditor(atomtab& table);

  // Reads `text` into `formula` (all counts 0 first): a symbol is one upper-case letter, or two letters
  // when they form a symbol of the table; up to three digits give its count (1 without digits); a symbol
  // given twice adds up. The position where reading stopped (the text's length when all was read).
  std::size_t Parse(const std::string& text, EmpForm& formula) const;
  // Whether a text read up to `pos` can stand: all read, or one character left that begins a symbol.
  bool IsAcceptable(const std::string& text, std::size_t pos) const;

  // Sets the text before the editor is shown (no test).
  void SetText(const std::string& text);
  // The user changed the text to `text`: true when it stands, false (text and formula unchanged) when the
  // edit is refused.
  bool Edit(const std::string& text);

  const std::string& text() const { return text_; }
  const EmpForm& formula() const { return formula_; }
  // The formula is drawn black when valid, red otherwise.
  bool Valid() const;
  // OK: true, with the text normalised, for a valid formula; false otherwise (the caller says kInvalid).
  bool Accept();

  // The normalised text of `formula`.
  static std::string Normalised(const EmpForm& formula);

 private:
  atomtab* table_;
  std::string text_;
  EmpForm formula_;
};
