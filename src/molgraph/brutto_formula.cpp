/*
 * Edits, compares, orders, prints and reads a formula held as two parallel lists, one of symbols
 * and one of counts. Symbols are found by linear search, and the entry order is kept until
 * MoveHydrogenLast or SortHill changes it. Text output goes through a sorted copy, while the
 * stream form keeps the stored order.
 */
#include "molgraph/brutto_formula.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "molgraph/karven_err.h"
#include "molgraph/text_io.h"

namespace karven4 {

void BruttoFormula::SetCount(int index, const std::string& symbol, const int& count) {
  MultiplicityVector::SetCount(index, symbol, count);
}

void BruttoFormula::Append(const std::string& symbol, const int& count) { MultiplicityVector::Append(symbol, count); }

void BruttoFormula::Add(const std::string& symbol) {
  const int i = IndexOf(symbol);
  if (i >= 0) {
    SetCount(i, symbol, Count(i) + 1);
  } else {
    Append(symbol, 1);
  }
}

// Both lists lose the same position; otherwise each later symbol would be paired with a wrong
// count. The index has to be valid.
void BruttoFormula::RemoveAt(int index) {
  elements_.erase(elements_.begin() + index);
  counts_.erase(counts_.begin() + index);
}

// Takes away one atom. The entry goes with its last atom, so no count of 0 is left behind; an
// absent symbol changes nothing.
void BruttoFormula::Remove(const std::string& symbol) {
  const int i = IndexOf(symbol);
  if (i < 0) return;
  if (Count(i) >= 2) {
    SetCount(i, symbol, Count(i) - 1);
  } else {
    RemoveAt(i);
  }
}

bool BruttoFormula::operator==(const BruttoFormula& other) const {
  if (Size() != other.Size()) return false;
  // Marks entries of other that are already paired, so one entry cannot serve two equal entries
  // here. With equal sizes, pairing each entry on this side also uses up the other side.
  std::vector<bool> used(static_cast<size_t>(other.Size()), false);
  for (int i = 0; i < Size(); ++i) {
    bool found = false;
    for (int k = 0; k < other.Size() && !found; ++k) {
      if (!used[static_cast<size_t>(k)] && other.Element(k) == Element(i) && other.Count(k) == Count(i)) {
        used[static_cast<size_t>(k)] = true;
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}

void BruttoFormula::MoveHydrogenLast() {
  const int i = IndexOf("H");
  if (i < 0 || i == Size() - 1) return;
  const int count = Count(i);
  RemoveAt(i);
  Append("H", count);
}

// Hydrogen follows carbon, or leads when there is no carbon: O 1, H 2 becomes H 2, O 1. The result
// is built apart because the indices c and h refer to the old order.
void BruttoFormula::SortHill() {
  std::vector<std::pair<std::string, int>> rest;
  BruttoFormula sorted;
  const int c = IndexOf("C");
  const int h = IndexOf("H");
  if (c >= 0) sorted.Append("C", Count(c));
  if (h >= 0) sorted.Append("H", Count(h));
  for (int i = 0; i < Size(); ++i) {
    if (i != c && i != h) rest.emplace_back(Element(i), Count(i));
  }
  std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : rest) sorted.Append(entry.first, entry.second);
  *this = std::move(sorted);
}

int BruttoFormula::AtomCount() const {
  int sum = 0;
  for (int i = 0; i < Size(); ++i) sum += Count(i);
  return sum;
}

int BruttoFormula::HeavyAtomCount() const {
  int sum = 0;
  for (int i = 0; i < Size(); ++i) {
    if (Element(i) != "H") sum += Count(i);
  }
  return sum;
}

int BruttoFormula::HydrogenCount() const {
  const int h = IndexOf("H");
  return h < 0 ? 0 : Count(h);
}

std::string BruttoFormula::ToString() const {
  BruttoFormula hill(*this);
  // Sorted as a copy, so printing leaves the stored order alone.
  hill.SortHill();
  std::string text;
  for (int i = 0; i < hill.Size(); ++i) {
    text += hill.Element(i);
    if (hill.Count(i) != 1) text += DecimalText(hill.Count(i));
  }
  return text;
}

std::ostream& operator<<(std::ostream& os, const BruttoFormula& formula) {
  os << "BF  ";
  WriteDecimal(os, formula.Size());
  os << '\n';
  for (int i = 0; i < formula.Size(); ++i) {
    os << formula.Element(i) << ' ';
    WriteDecimal(os, formula.Count(i));
    os << "    ";
  }
  os << "\nBF_END\n";
  return os;
}

// The announced number of entries has to be exact. If it is too small, a symbol stands where
// BF_END is expected; if it is too large, BF_END is taken for a symbol and the count after it
// cannot be read.
std::istream& operator>>(std::istream& is, BruttoFormula& formula) {
  std::string word;
  if (!(is >> word)) return is;
  if (word != "BF") {
    SetFail(is);
    return is;
  }
  int n = 0;
  if (!ReadIntC(is, n)) return is;
  if (n < 0) {
    SetFail(is);
    return is;
  }
  BruttoFormula read;
  for (int k = 0; k < n; ++k) {
    std::string symbol;
    int count = 0;
    if (!(is >> symbol) || !ReadIntC(is, count)) return is;
    if (count < 0) {
      SetFail(is);
      return is;
    }
    read.Append(symbol, count);
  }
  if (!(is >> word)) return is;
  if (word != "BF_END") {
    SetFail(is);
    return is;
  }
  // Runs after the closing word, so syntax errors are reported through the stream first. The
  // target is assigned only after this check and is unchanged when it throws.
  for (int a = 0; a < read.Size(); ++a) {
    for (int b = a + 1; b < read.Size(); ++b) {
      if (read.Element(a) == read.Element(b)) {
        throw karven4_exception::KarvenErr("No doublettes in BruttoFormula allowed !\n");
      }
    }
  }
  formula = std::move(read);
  return is;
}

}  // namespace karven4
