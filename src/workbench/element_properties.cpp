/*
 * Keeps one element in two forms: the record itself and the texts and fields shown on the pages.
 * Load fills the shown form from the record, the add, delete and normalise methods change the
 * shown lines, and Apply parses them back into a record. The lines are thus the working data
 * between Load and Apply, and their printed precision is what gets stored. Formatting and parsing
 * must therefore agree on the same layout. Input that fails a test is reported through Say, which
 * does nothing without a message sink.
 */
#include "workbench/element_properties.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/ms_paths.h"
#include "platform/user_messages.h"

namespace {

// The texts are the same whatever locale the program runs in.
std::string FixedText(double value, int decimals, std::size_t width) {
  // With 6 decimals and width 10, the value 12 becomes "12.000000", nine characters, and gets one
  // blank in front. A value too long for the buffer gives a padded "0" instead of a cut-off
  // number.
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// A cursor over a line read back: blanks are skipped before numbers, as a scanf conversion does.
class LineReader {
 public:
  // The reader keeps pointers into the string, so the line must outlive it.
  explicit LineReader(const std::string& line) : p_(line.data()), end_(line.data() + line.size()) {}
  // A mismatch leaves the cursor where the texts part, not at the start, so a caller has to give
  // up after a false result, as the parsers here do.
  bool Literal(const char* text) {
    for (; *text != '\0'; ++text, ++p_)
      if (p_ == end_ || *p_ != *text) return false;
    return true;
  }
  bool Number(double* value) {
    // from_chars does not skip white space itself, and the padded numbers of an isotope line begin
    // with it.
    SkipBlanks();
    const auto [next, ec] = std::from_chars(p_, end_, *value);
    if (ec != std::errc()) return false;
    p_ = next;
    return true;
  }
  bool Number(long* value) {
    SkipBlanks();
    bool negative = false;
    // from_chars rejects a leading plus sign, which the state lines write for charges of 0 and
    // above, so the sign is read by hand.
    if (p_ != end_ && (*p_ == '+' || *p_ == '-')) negative = *p_++ == '-';
    const auto [next, ec] = std::from_chars(p_, end_, *value);
    if (ec != std::errc()) return false;
    if (negative) *value = -*value;
    p_ = next;
    return true;
  }

 private:
  void SkipBlanks() {
    while (p_ != end_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
  }
  const char* p_;
  const char* end_;
};

// Gives a list exactly n used entries, freeing it first when its dimension is larger. Callers must
// test the result before they fill entries 1 to n.
template <class T>
bool ResizeList(VEK_1D<T>& v, int n) {
  if (v.x1_dim > n) v.FREE();
  v.ReAlloc(KPOS, n);
  if (!v.ok) return false;
  v.x1_used = n;
  return true;
}

// Finds the row by its text, because the sort after an insertion may have put the new line
// anywhere.
int LineRow(const std::vector<std::string>& lines, const std::string& line) {
  const auto at = std::find(lines.begin(), lines.end(), line);
  return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
}

}  // namespace

ElementPropertiesModel::ElementPropertiesModel(Mode mode, const ChElemInfo& element, const ChElemSet& set,
                                               UserMessages* messages)
    : mode_(mode), set_(set), messages_(messages) {
  if (mode_ == Mode::kEdit) element_ = element;
  Load();
}

std::string ElementPropertiesModel::ColourText(unsigned red, unsigned green, unsigned blue) {
  return "R:" + std::to_string(red) + " G:" + std::to_string(green) + " B:" + std::to_string(blue);
}

// The outputs are written after all three parts have been read, so a failed parse leaves the
// caller's values alone. Numbers out of range are clamped, not refused: "R:300 G:-5 B:10" gives
// 255, 0 and 10.
bool ElementPropertiesModel::ParseColour(const std::string& text, unsigned* red, unsigned* green, unsigned* blue) {
  LineReader in(text);
  long r = 0, g = 0, b = 0;
  if (!in.Literal("R:") || !in.Number(&r) || !in.Literal(" G:") || !in.Number(&g) || !in.Literal(" B:") ||
      !in.Number(&b))
    return false;
  const auto byte = [](long v) { return static_cast<unsigned>(std::clamp(v, 0L, 255L)); };
  *red = byte(r);
  *green = byte(g);
  *blue = byte(b);
  return true;
}

std::string ElementPropertiesModel::WeightText(double mass) { return FixedText(mass, 6, 10); }
std::string ElementPropertiesModel::AbundanceText(double abund) { return FixedText(abund, 3, 7); }

std::string ElementPropertiesModel::IsotopeLine(double mass, double abundance) {
  return WeightText(mass) + ":" + AbundanceText(abundance);
}

std::optional<ElementPropertiesModel::Isotope> ElementPropertiesModel::ParseIsotopeLine(const std::string& line) {
  LineReader in(line);
  Isotope iso;
  // Blanks before either number are accepted, and text after the abundance is ignored.
  if (!in.Number(&iso.mass) || !in.Literal(":") || !in.Number(&iso.abundance)) return std::nullopt;
  return iso;
}

std::string ElementPropertiesModel::StateLine(const State& s) {
  // The sign is written apart from the digits so that zero and positive charges carry a plus: 0
  // gives "C:+0" and -1 gives "C:-1".
  return "V:" + std::to_string(s.valence) + " L:" + std::to_string(s.lonePairs) + " R:" + std::to_string(s.radicals) +
         " C:" + (s.charge < 0 ? "-" : "+") + std::to_string(s.charge < 0 ? -static_cast<long>(s.charge) : s.charge);
}

std::optional<ElementPropertiesModel::State> ElementPropertiesModel::ParseStateLine(const std::string& line) {
  LineReader in(line);
  long v = 0, l = 0, r = 0, c = 0;
  if (!in.Literal("V:") || !in.Number(&v) || !in.Literal(" L:") || !in.Number(&l) || !in.Literal(" R:") ||
      !in.Number(&r) || !in.Literal(" C:") || !in.Number(&c))
    return std::nullopt;
  // These bounds are wider than those of AddState, so a state loaded from an element with values
  // above 9 can still be read back. They also keep the conversions to unsigned and int below
  // within range.
  if (v < 0 || l < 0 || r < 0 || v > 1000 || l > 1000 || r > 1000 || c < -1000 || c > 1000) return std::nullopt;
  return State{static_cast<unsigned>(v), static_cast<unsigned>(l), static_cast<unsigned>(r), static_cast<int>(c)};
}

// Accepts one capital letter, optionally followed by one small letter, except the three reserved
// single letters. The test against the set applies to new elements, because an edited element may
// itself be in the set under its symbol.
bool ElementPropertiesModel::IsValidSymbol(const std::string& symbol) {
  if (symbol.empty() || symbol.size() > 2) return false;
  if (symbol == "A" || symbol == "X" || symbol == "E") return false;
  if (!std::isupper(static_cast<unsigned char>(symbol[0]))) return false;
  if (symbol.size() == 2 && !std::islower(static_cast<unsigned char>(symbol[1]))) return false;
  if (mode_ == Mode::kNew && set_.contains(symbol)) return false;
  return true;
}

bool ElementPropertiesModel::IsValidName(const std::string& name) {
  if (name.empty() || !std::isupper(static_cast<unsigned char>(name[0]))) return false;
  // Skipping the first character is valid because the empty name was refused above. A one-letter
  // name leaves nothing to test and passes.
  return std::all_of(name.begin() + 1, name.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
}

bool ElementPropertiesModel::EditSymbol(const std::string& symbol) {
  if (!IsValidSymbol(symbol)) return false;
  common_.symbol = symbol;
  return true;
}

bool ElementPropertiesModel::EditName(const std::string& name) {
  if (!IsValidName(name)) return false;
  common_.name = name;
  return true;
}

void ElementPropertiesModel::Say(const std::string& text) {
  if (messages_ != nullptr) messages_->Message(text);
}

// Discards unapplied edits by rebuilding the shown data from the record. The lines hold rounded
// values: a mass of 13.0033548 is shown as 13.003355, and a later Apply stores that shorter
// number.
void ElementPropertiesModel::Load() {
  common_.symbol = element_.symbol.Text();
  common_.name = element_.name.Text();
  common_.number = element_.number;
  common_.group = element_.group;
  common_.valency = element_.valence;
  common_.colour = ColourText(element_.red, element_.green, element_.blue);
  isotopes_.clear();
  for (int i = 1; i <= element_.IsotopeCount(); ++i)
    isotopes_.push_back(IsotopeLine(element_.isoMass(KPOS, i), element_.isoAbund(KPOS, i)));
  states_.clear();
  for (int i = 1; i <= element_.StateCount(); ++i)
    states_.push_back(StateLine({element_.stateBonds(KPOS, i), element_.stateLonePairs(KPOS, i),
                                 element_.stateUnpaired(KPOS, i), element_.stateCharge(KPOS, i)}));
  SortIsotopes();
  SortStates();
}

// Sorting as text gives numeric order by mass because the numbers are padded to equal width and a
// blank sorts before a digit: "  2.014102" comes before " 12.000000".
void ElementPropertiesModel::SortIsotopes() { std::sort(isotopes_.begin(), isotopes_.end()); }
// Plain text order puts positive charges before negative ones when the rest is equal, since '+'
// sorts before '-'.
void ElementPropertiesModel::SortStates() { std::sort(states_.begin(), states_.end()); }

int ElementPropertiesModel::AddIsotope(double mass, double abundance) {
  if (!IsValidWeight(mass)) {
    Say("Invalid Weight !");
    return -1;
  }
  if (!IsValidAbundance(abundance)) {
    Say("Invalid Abund !");
    return -1;
  }
  // Two masses count as the same when they print alike, so 12.0 and 12.0000001 share one line. The
  // colon in the prefix makes the comparison cover the whole mass.
  const std::string prefix = WeightText(mass) + ":";
  std::erase_if(isotopes_, [&](const std::string& line) { return line.compare(0, prefix.size(), prefix) == 0; });
  const std::string line = IsotopeLine(mass, abundance);
  isotopes_.push_back(line);
  SortIsotopes();
  return LineRow(isotopes_, line);
}

int ElementPropertiesModel::DeleteIsotope(int row) {
  if (row >= 0 && static_cast<std::size_t>(row) < isotopes_.size()) isotopes_.erase(isotopes_.begin() + row);
  return isotopes_.empty() ? -1 : 0;
}

// Borrows the scaling of a temporary element record: the lines are parsed into its lists, scaled
// there and printed again. The result is rounded to three decimals like other lines, so a sum may
// miss 100 slightly.
int ElementPropertiesModel::NormaliseAbundances(bool toMaximum, int selectedRow) {
  if (isotopes_.empty()) return -1;
  ChElemInfo scratch;
  const int n = static_cast<int>(isotopes_.size());
  // The shown lines have not been changed yet, so a failed allocation leaves them as they were.
  if (!ResizeList(scratch.isoMass, n) || !ResizeList(scratch.isoAbund, n)) return selectedRow;
  for (int i = 1; i <= n; ++i) {
    const std::optional<Isotope> iso = ParseIsotopeLine(isotopes_[static_cast<std::size_t>(i - 1)]);
    scratch.isoMass(KPOS, i) = iso ? iso->mass : 0.0;
    scratch.isoAbund(KPOS, i) = iso ? iso->abundance : 0.0;
  }
  if (toMaximum)
    scratch.NormAbundMax();
  else
    scratch.NormAbundSum();
  isotopes_.clear();
  for (int i = 1; i <= n; ++i) isotopes_.push_back(IsotopeLine(scratch.isoMass(KPOS, i), scratch.isoAbund(KPOS, i)));
  SortIsotopes();
  // The clamp also turns a missing selection of -1 into row 0.
  return std::clamp(selectedRow, 0, n - 1);
}

int ElementPropertiesModel::AddState(const State& s) {
  // The first three values are unsigned, so an upper bound is enough; the charge is tested on both
  // sides.
  if (s.valence > kMaxStateValue) {
    Say("Invalid Valency !");
    return -1;
  }
  if (s.lonePairs > kMaxStateValue) {
    Say("Invalid Lonely Pairs !");
    return -1;
  }
  if (s.radicals > kMaxStateValue) {
    Say("Invalid Radicals !");
    return -1;
  }
  if (s.charge < -kMaxCharge || s.charge > kMaxCharge) {
    Say("Invalid Charge !");
    return -1;
  }
  const std::string line = StateLine(s);
  // The equal line is removed before the new one is added, so adding an existing state leaves a
  // single copy and just returns its row.
  std::erase(states_, line);
  states_.push_back(line);
  SortStates();
  return LineRow(states_, line);
}

int ElementPropertiesModel::DeleteState(int row) {
  if (row >= 0 && static_cast<std::size_t>(row) < states_.size()) states_.erase(states_.begin() + row);
  return states_.empty() ? -1 : 0;
}

bool ElementPropertiesModel::CheckCommon(const Common& read) {
  Common next = read;
  // Puts the stored value back into the failing field, stores the rest and reports it. If 300 is
  // entered as number while 6 was stored, 6 stays and the other edits are taken. Fields after the
  // failing one are stored before their own test, so common_ may hold values that a later check
  // still refuses.
  const auto refuse = [&](auto field, const char* message) {
    next.*field = common_.*field;
    common_ = next;
    Say(message);
    return false;
  };
  if (!IsValidSymbol(next.symbol)) return refuse(&Common::symbol, "Invalid Symbol !");
  if (!IsValidName(next.name)) return refuse(&Common::name, "Invalid Name !");
  if (next.number < 1 || next.number > kMaxNumber) return refuse(&Common::number, "Invalid Number !");
  if (next.group < 1 || next.group > kMaxGroup) return refuse(&Common::group, "Invalid Group !");
  if (next.valency < 1 || next.valency > kMaxValency) return refuse(&Common::valency, "Invalid Valency !");
  common_ = next;
  return true;
}

bool ElementPropertiesModel::CheckIsotopes() {
  if (!isotopes_.empty()) return true;
  Say("Invalid Isotopes !");
  return false;
}

bool ElementPropertiesModel::CheckStates() {
  if (states_.empty()) {
    Say("Invalid States !");
    return false;
  }
  for (const std::string& line : states_) {
    const std::optional<State> s = ParseStateLine(line);
    // Lone pairs do not matter here: for valency 4, a line with V:4, R:0 and C:0 is enough,
    // whatever its L value.
    if (s && s->valence == common_.valency && s->radicals == 0 && s->charge == 0) return true;
  }
  Say("No standard state with V:" + std::to_string(common_.valency) + ", R:0, C:0");
  return false;
}

bool ElementPropertiesModel::CheckPage(int page) {
  switch (page) {
    // Tests the stored fields against themselves, so a failing value has nothing to revert to and
    // stays.
    case kCommon: return CheckCommon(common_);
    case kIsotopes: return CheckIsotopes();
    case kStates: return CheckStates();
    default: return true;
  }
}

// The checks form a chain that stops at the first failure, so the user sees one message and
// failedPage_ names one page. CheckCommon must come first because CheckStates compares with the
// valency it stores.
bool ElementPropertiesModel::Apply(const Common& read) {
  failedPage_ = -1;
  if (!CheckCommon(read)) failedPage_ = kCommon;
  else if (!CheckIsotopes()) failedPage_ = kIsotopes;
  else if (!CheckStates()) failedPage_ = kStates;
  if (failedPage_ >= 0) return false;

  // Work goes on in a copy that replaces element_ after the last test, so a failure on the way
  // leaves the record whole. Fields that the pages do not show carry over from the old record.
  ChElemInfo e = element_;
  e.valid = true;
  e.symbol = common_.symbol.c_str();
  e.name = common_.name.c_str();
  e.number = common_.number;
  e.group = common_.group;
  e.valence = common_.valency;
  unsigned r = 0, g = 0, b = 0;
  // A colour text that cannot be parsed is not an error; the copy keeps the colours it had.
  if (ParseColour(common_.colour, &r, &g, &b)) {
    e.red = static_cast<uint8_t>(r);
    e.green = static_cast<uint8_t>(g);
    e.blue = static_cast<uint8_t>(b);
  }
  const int n = static_cast<int>(isotopes_.size()), k = static_cast<int>(states_.size());
  // The first failed resize ends the chain, and the ok test in both loop conditions then keeps the
  // lists from being filled.
  bool ok = ResizeList(e.isoMass, n) && ResizeList(e.isoAbund, n) && ResizeList(e.stateBonds, k) &&
            ResizeList(e.stateLonePairs, k) && ResizeList(e.stateUnpaired, k) && ResizeList(e.stateCharge, k);
  for (int i = 1; ok && i <= n; ++i) {
    const std::optional<Isotope> iso = ParseIsotopeLine(isotopes_[static_cast<std::size_t>(i - 1)]);
    ok = iso.has_value();
    if (ok) {
      e.isoMass(KPOS, i) = iso->mass;
      e.isoAbund(KPOS, i) = iso->abundance;
    }
  }
  for (int i = 1; ok && i <= k; ++i) {
    const std::optional<State> s = ParseStateLine(states_[static_cast<std::size_t>(i - 1)]);
    ok = s.has_value();
    if (ok) {
      e.stateBonds(KPOS, i) = s->valence;
      e.stateLonePairs(KPOS, i) = s->lonePairs;
      e.stateUnpaired(KPOS, i) = s->radicals;
      e.stateCharge(KPOS, i) = s->charge;
    }
  }
  if (!ok || !e.CheckValid()) {
    ms_paths.LogError(KPOS, "");
    return false;
  }
  element_ = e;
  return true;
}
