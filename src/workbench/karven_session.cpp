/*
 * Keeps the dialog's text lists and the generator's input record in step while the user edits
 * them. SetInput copies a record through its text form, Open derives the lines from it, and later
 * group edits change a line and a record row together. Line and row are linked by their text, not
 * by index, because deletion reorders the rows. Generated structures take a separate path:
 * AddResult encodes and appends them under results_mutex_, and readers work on copies taken under
 * the same lock.
 */
#include "workbench/karven_session.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

#include "workbench/formula_editor.h"
#include "handover/formula_input.h"
#include "handover/substructure_ops.h"
#include "kernel/foundation/binary_stream.h"
#include "kernel/foundation/dir_entry.h"
#include "kernel/foundation/lists.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/regular_file.h"
#include "kernel/input/inputfile40.h"
#include "kernel/molecule/molecule.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"

namespace {

constexpr int32_t kNoUpperBound = substructure_ops::kNoBound;
constexpr int32_t kTestInterval = 3;
constexpr const char* kSeparator = " | ";

// The sizes are compared first so that std::equal cannot run past the end of b. The casts are
// needed because tolower is undefined for negative char values.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool UsableSubstructure(const std::string& path) { return read_substructure(STRING_TG(path.c_str()), true, true); }

// The per-member tables of row `row` hold `n` members; false when a table could not grow.
bool SizeRow(INPUTFILE40& in, int32_t row, int32_t n) {
  in.substr_files.ReAlloc(KPOS, row, n);
  in.is_makro.ReAlloc(KPOS, row, n);
  in.substr_min.ReAlloc(KPOS, row, n);
  in.substr_max.ReAlloc(KPOS, row, n);
  in.substr_test_abst.ReAlloc(KPOS, row, n);
  if (!in.substr_files.ok || !in.is_makro.ok || !in.substr_min.ok || !in.substr_max.ok || !in.substr_test_abst.ok)
    return false;
  // The used lengths are set only once all five tables report success, because GroupLine and
  // DeleteGroup loop up to them. Setting them to n also hides surplus members when a longer row is
  // reused for a shorter group.
  in.substr_files.X2Used(KPOS, row) = n;
  in.is_makro.X2Used(KPOS, row) = n;
  in.substr_min.X2Used(KPOS, row) = n;
  in.substr_max.X2Used(KPOS, row) = n;
  in.substr_test_abst.X2Used(KPOS, row) = n;
  return true;
}

void SetMember(INPUTFILE40& in, int32_t row, int32_t member, const DIR_ENTRY_TG& file, bool good) {
  in.substr_files(KPOS, row, member) = file;
  in.is_makro(KPOS, row, member) = 0;
  // A good member must occur at least once without a practical upper limit, a bad one gets 0..0
  // and so must not occur. IsGood later reads this minimum back to tell the two kinds apart.
  in.substr_min(KPOS, row, member) = good ? 1 : 0;
  in.substr_max(KPOS, row, member) = good ? kNoUpperBound : 0;
  in.substr_test_abst(KPOS, row, member) = kTestInterval;
}

// The seven tables describe the same rows, while Groups looks at substr_files alone, so their row
// counts have to move together.
void SetUsedRows(INPUTFILE40& in, int32_t rows) {
  in.substr_files.X1Used() = rows;
  in.is_makro.X1Used() = rows;
  in.substr_min.X1Used() = rows;
  in.substr_max.X1Used() = rows;
  in.substr_test_abst.X1Used() = rows;
  in.min_aus_zeile.x1_used = rows;
  in.max_aus_zeile.x1_used = rows;
}

}  // namespace

KarvenSession::KarvenSession() : input_(std::make_unique<INPUTFILE40>()), stream_(std::make_unique<BSTbase>()) {
  // "karven.inp" names its substructure files absolute: it is read again from other folders.
  input_->absolute_paths = true;
}

KarvenSession::~KarvenSession() = default;

std::string KarvenSession::SetInput(INPUTFILE40& record, const std::vector<EmpForm>& formulas) {
  std::stringstream text;
  text << record;
  input_->Lese(text);
  // The formulas are merged into those already handed over by earlier calls, which stay in the
  // list.
  SetFormulas(formulas);
  std::string message;
  if (!input_->lese_ok) {
    message = kBadInput;
    ms_paths.LogError(KPOS, kBadInput);
  }
  // This comes before the writing so that "karven.inp" already carries the orderly settings. It
  // also runs after a failed read.
  ApplyOrderly();
  if (ms_paths.write_input_fl) WriteInputFile();
  return message;
}

void KarvenSession::SetFormulas(const std::vector<EmpForm>& formulas) {
  // Each formula goes before the first one that is not smaller, as an ordered list keeps them.
  for (const EmpForm& f : formulas) {
    // The search relies on the list being sorted already. An equal formula does not stop the
    // insertion: the new one goes directly in front of it, so repeats are kept.
    auto at = std::find_if(handed_formulas_.begin(), handed_formulas_.end(),
                           [&f](const EmpForm& e) { return !(e < f); });
    handed_formulas_.insert(at, f);
  }
}

void KarvenSession::Open() {
  FillSubstructureLists();
  formulas_.clear();
  for (const EmpForm& f : handed_formulas_) formulas_.push_back(FormulaEditor::Normalised(f));
  ApplyOrderly();
  // A record without row storage may still carry row counts; zeroing them lets the first
  // AppendGroup start at row 1.
  if (input_->substr_files.X1Dim() == 0) SetUsedRows(*input_, 0);
  input_->absolute_paths = true;
}

void KarvenSession::ApplyOrderly() {
  if (!ms_paths.orderly_fl) return;
  input_->gen_method = 1;
  input_->filter_aromatic_doublettes = false;
}

int KarvenSession::FindLine(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (SameIgnoringCase(lines[i], text)) return static_cast<int>(i);
  return -1;
}

int KarvenSession::AfterDelete(std::vector<std::string>& lines, int line) {
  lines.erase(lines.begin() + line);
  if (lines.empty()) return -1;
  return std::min(line, static_cast<int>(lines.size()) - 1);
}

KarvenSession::Answer KarvenSession::AddFormula(const std::string& text) {
  Answer a;
  a.selected = FindLine(formulas_, text);
  if (a.selected < 0) {
    formulas_.push_back(text);
    a.selected = static_cast<int>(formulas_.size()) - 1;
    a.changed = true;
  }
  return a;
}

KarvenSession::Answer KarvenSession::ReplaceFormula(int line, const std::string& text) {
  if (line < 0 || line >= static_cast<int>(formulas_.size())) return {-1, kNoSelection, false};
  formulas_.erase(formulas_.begin() + line);
  Answer a = AddFormula(text);
  a.changed = true;
  return a;
}

KarvenSession::Answer KarvenSession::DeleteFormula(int line) {
  if (line < 0 || line >= static_cast<int>(formulas_.size())) return {-1, kNoSelection, false};
  return {AfterDelete(formulas_, line), {}, true};
}

int KarvenSession::Groups() const {
  // The used count is capped by the allocated rows, so loops up to Groups() stay within the
  // storage.
  return std::min(input_->substr_files.X1Used(), input_->substr_files.X1Dim());
}

bool KarvenSession::IsGood(int row) const {
  const INPUTFILE40& in = *input_;
  // A row outside the table or without members counts as bad, which also keeps the read of member
  // 1 below within bounds. Further members have no say in the kind.
  if (row > in.substr_min.X1Dim() || in.substr_min.X2Used(KPOS, row) < 1) return false;
  return in.substr_min(KPOS, row, 1) >= 1;
}

std::string KarvenSession::GroupLine(int row) const {
  const INPUTFILE40& in = *input_;
  std::string line;
  const int32_t n = in.substr_files.X2Used(KPOS, row);
  for (int32_t j = 1; j <= n; ++j) {
    if (j > 1) line += kSeparator;
    line += in.substr_files(KPOS, row, j).name.Text();
  }
  return line;
}

// Rows count from 1, so 0 can mean that no group matches. Among groups with the same line the
// lowest row is returned.
int KarvenSession::FindGroup(bool good, const std::string& line) const {
  for (int row = 1; row <= Groups(); ++row)
    if (IsGood(row) == good && GroupLine(row) == line) return row;
  return 0;
}

void KarvenSession::FillSubstructureLists() {
  goodlist_.clear();
  badlist_.clear();
  for (int row = 1; row <= Groups(); ++row) (IsGood(row) ? goodlist_ : badlist_).push_back(GroupLine(row));
}

bool KarvenSession::AppendGroup(const std::string& path, bool good) {
  INPUTFILE40& in = *input_;
  STRING_TG p(path.c_str());
  DIR_ENTRY_TG file;
  if (!file.Init(p)) return false;
  // The new row is the one after the last used. All tables are grown and checked before a value is
  // written.
  const int32_t row = Groups() + 1;
  in.substr_files.ReAlloc(KPOS, row);
  in.is_makro.ReAlloc(KPOS, row);
  in.substr_min.ReAlloc(KPOS, row);
  in.substr_max.ReAlloc(KPOS, row);
  in.substr_test_abst.ReAlloc(KPOS, row);
  in.min_aus_zeile.ReAlloc(KPOS, row);
  in.max_aus_zeile.ReAlloc(KPOS, row);
  if (!in.substr_files.ok || !in.is_makro.ok || !in.substr_min.ok || !in.substr_max.ok ||
      !in.substr_test_abst.ok || !in.min_aus_zeile.ok || !in.max_aus_zeile.ok || !SizeRow(in, row, 1)) {
    ms_paths.LogError(KPOS, "Out of Memory");
    return false;
  }
  SetMember(in, row, 1, file, good);
  in.min_aus_zeile(KPOS, row) = 1;
  in.max_aus_zeile(KPOS, row) = 1;
  // Raising the row count comes last, so Groups() takes in the new row only when it is completely
  // filled.
  SetUsedRows(in, row);
  return true;
}

KarvenSession::Answer KarvenSession::AddGroup(bool good, const std::string& path) {
  if (!UsableSubstructure(path)) return {-1, kNoSubstructure, false};
  STRING_TG p(path.c_str());
  DIR_ENTRY_TG file;
  if (!file.Init(p)) return {-1, kNoSubstructure, false};
  std::vector<std::string>& lines = good ? goodlist_ : badlist_;
  const std::string text = file.name.Text();
  Answer a;
  // A file already listed is not added again; its existing line is selected and `changed` stays
  // false.
  a.selected = FindLine(lines, text);
  if (a.selected >= 0) return a;
  lines.push_back(text);
  a.selected = static_cast<int>(lines.size()) - 1;
  input_->with_substr_list = true;
  AppendGroup(path, good);
  a.changed = true;
  return a;
}

KarvenSession::Answer KarvenSession::AddAlternative(int line, const std::string& path) {
  if (line < 0 || line >= static_cast<int>(goodlist_.size())) return {-1, kNoSelection, false};
  // The row is looked up before the line gets its new text, because FindGroup matches against the
  // text the record still produces.
  const int row = FindGroup(true, goodlist_[static_cast<std::size_t>(line)]);
  if (!UsableSubstructure(path)) return {line, kNoSubstructure, false};
  STRING_TG p(path.c_str());
  DIR_ENTRY_TG file;
  if (!file.Init(p)) return {line, kNoSubstructure, false};
  const std::string text = goodlist_[static_cast<std::size_t>(line)] + kSeparator + file.name.Text();
  Answer a;
  a.selected = FindLine(goodlist_, text);
  if (a.selected >= 0) return a;
  goodlist_[static_cast<std::size_t>(line)] = text;
  a.selected = line;
  a.changed = true;
  if (row == 0) return a;
  INPUTFILE40& in = *input_;
  const int32_t n = in.substr_files.X2Used(KPOS, row) + 1;
  if (!SizeRow(in, row, n)) {
    ms_paths.LogError(KPOS, "Out of Memory");
    return a;
  }
  SetMember(in, row, n, file, true);
  // Only the upper group limit grows with the members: adding a third file to "a | b" makes "a | b
  // | c" with the limit 3, while the lower limit keeps its value.
  in.max_aus_zeile(KPOS, row) = static_cast<int16_t>(n);
  return a;
}

KarvenSession::Answer KarvenSession::DeleteGroup(bool good, int line) {
  std::vector<std::string>& lines = good ? goodlist_ : badlist_;
  if (line < 0 || line >= static_cast<int>(lines.size())) return {-1, kNoSelection, false};
  // The row must be found while the line still exists. Without a matching row neither the list nor
  // the record is touched.
  const int row = FindGroup(good, lines[static_cast<std::size_t>(line)]);
  if (row == 0) return {line, {}, false};
  Answer a{AfterDelete(lines, line), {}, true};
  INPUTFILE40& in = *input_;
  const int last = Groups();
  // The last row is copied over the deleted one instead of shifting all rows behind it: deleting
  // row 2 of 5 moves row 5 into place 2 and leaves 4 rows. When the deleted row is itself the
  // last, lowering the count is enough.
  if (row != last) {
    const int32_t n = in.substr_files.X2Used(KPOS, last);
    if (SizeRow(in, row, n)) {
      for (int32_t j = 1; j <= n; ++j) {
        in.substr_files(KPOS, row, j) = in.substr_files(KPOS, last, j);
        in.is_makro(KPOS, row, j) = in.is_makro(KPOS, last, j);
        in.substr_min(KPOS, row, j) = in.substr_min(KPOS, last, j);
        in.substr_max(KPOS, row, j) = in.substr_max(KPOS, last, j);
        in.substr_test_abst(KPOS, row, j) = in.substr_test_abst(KPOS, last, j);
      }
      in.min_aus_zeile(KPOS, row) = in.min_aus_zeile(KPOS, last);
      in.max_aus_zeile(KPOS, row) = in.max_aus_zeile(KPOS, last);
    }
  }
  SetUsedRows(in, last - 1);
  return a;
}

KarvenSession::Answer KarvenSession::Permbad() {
  OrdList<STRING_TG> entries;
  read_dir(STRING_TG(ms_paths.permbad_dir.c_str()), entries);
  std::vector<std::string> names;
  for (bool more = entries.first(); more && !entries.atEnd();) {
    const std::string name = entries.next()->Text();
    // Folder and name are joined without a separator, so permbad_dir has to end with one.
    if (UsableSubstructure(ms_paths.permbad_dir + name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::remove_if(names.begin(), names.end(),
                             [this](const std::string& n) {
                               // This comparison is exact, unlike FindLine, so a name differing
                               // only in case is added as a further line.
                               return std::find(badlist_.begin(), badlist_.end(), n) != badlist_.end();
                             }),
              names.end());
  Answer a;
  // Returning here leaves with_substr_list as it was when there is nothing to add.
  if (names.empty()) return a;
  input_->with_substr_list = true;
  for (const std::string& name : names) {
    badlist_.push_back(name);
    AppendGroup(ms_paths.permbad_dir + name, false);
  }
  a.selected = static_cast<int>(badlist_.size()) - 1;
  a.changed = true;
  return a;
}

bool KarvenSession::SetFormula(const EmpForm& formula, std::string* why) {
  INPUTFILE40& in = *input_;
  // These three settings are saved because Init puts the record back to its defaults, and are
  // restored after it.
  const bool with_list = in.with_substr_list;
  const uint8_t method = in.gen_method;
  const bool filter = in.filter_aromatic_doublettes;
  ARRAY<STRING_TG> names;
  VEK_1D<int16_t> counts;
  MATRIX<ATOMTYP> types;
  const handover::FormulaParts parts = handover::BuildFormulaParts(formula, program_atoms, names, counts, types);
  // The parts are built before Init, so a refused formula leaves the record unchanged. `why` may
  // be null.
  if (parts != handover::FormulaParts::kOk) {
    if (why != nullptr) *why = handover::FormulaPartsMessage(parts);
    return false;
  }
  in.Init(names, counts, types);
  in.with_substr_list = with_list;
  in.gen_method = method;
  in.filter_aromatic_doublettes = filter;
  return true;
}

bool KarvenSession::WriteInputFile() {
  std::ostringstream text;
  // The text is completed in memory first; a record that fails to write itself never reaches the
  // file.
  text << *input_;
  // Made new, never written through a link or into a file that stood at the name.
  return input_->schreibe_ok && text && kernel::WriteFreshFile(ms_paths.tmp_dir + "karven.inp", text.str());
}

void KarvenSession::ClearResults() {
  std::lock_guard lock(results_mutex_);
  results_.Clear();
}

void KarvenSession::AddResult(const MOLECULE& structure) {
  // The encoding stays outside the lock so that readers wait only for the append. entry_ and
  // stream_ are reused from call to call without protection, which is why two threads must not add
  // at once.
  StructureRecords::Encode(structure, *stream_, entry_);
  std::lock_guard lock(results_mutex_);
  results_.Append(entry_);
}

StructureRecords KarvenSession::Records() const {
  std::lock_guard lock(results_mutex_);
  // The returned copy is made before the lock is released.
  return results_;
}

std::vector<KarvenSession::Structure> KarvenSession::Snapshot() const {
  // Rebuilding molecules from a copy keeps the lock free for AddResult meanwhile.
  const StructureRecords results = Records();
  std::vector<Structure> out;
  out.reserve(results.Size());
  // Counting down from the newest record gives the newest-first order; for three records i is 2,
  // 1, 0. A record that yields no structure is skipped, so the list can be shorter than
  // ResultCount.
  for (std::size_t i = results.Size(); i-- > 0;)
    if (Structure m = results.At(i)) out.push_back(std::move(m));
  return out;
}

std::size_t KarvenSession::ResultCount() const {
  std::lock_guard lock(results_mutex_);
  return results_.Size();
}
