/*
 * Edits a private copy of the element set and hands it back when the atom table accepts it. The
 * rows are pointers into that copy, so an operation that adds, removes or reassigns elements must
 * refill them before the selection is used again. The selection is kept as row indices, and Select
 * derives the shown text and limits from it. Saving writes the working copy, whether or not it has
 * been applied.
 */
#include "workbench/element_intervals.h"

#include <algorithm>
#include <filesystem>
#include <locale>
#include <sstream>

#include "kernel/foundation/ms_paths.h"
#include "platform/user_messages.h"
#include "spectra/atomtab.h"
#include "workbench/file_replace.h"

namespace {
namespace fs = std::filesystem;
constexpr unsigned kElementOpenMax = 255;

std::string WithCeiExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot counts as an extension when it stands in the last path component: "a.b/set" becomes
  // "a.b/set.cei", while "set.txt" stays as it is.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".cei";
  return path;
}
}  // namespace

ElementIntervalsModel::ElementIntervalsModel(ChElemSet& elements, atomtab& atoms, sfrestrictions& restrictions,
                                             UserMessages* messages, bool workerRunning)
    : elements_(elements), atoms_(atoms), restrictions_(restrictions), messages_(messages) {
  if (workerRunning) FatalError("the element set was opened for editing while a worker reads the atom table");
  Reset();
}

void ElementIntervalsModel::Say(const std::string& text) {
  if (messages_ != nullptr) messages_->Message(text);
}

// Takes the addresses of the elements inside working_, in the order the set iterates them. The
// pointers belong to the set and must not be freed here.
void ElementIntervalsModel::FillRows() {
  rows_.clear();
  for (working_.first(); !working_.atEnd();) rows_.push_back(working_.next());
}

void ElementIntervalsModel::Reset() {
  // An invalid source would only clear the copy's valid flag: empty it first.
  working_.clear(false);
  working_ = elements_;
  FillRows();
  Select({});
}

void ElementIntervalsModel::Select(const std::vector<std::size_t>& chosen) {
  std::vector<std::size_t> rows = chosen;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // Indices past the last row are dropped here, so the other methods can use selected_ to index
  // rows_ without a test of their own.
  std::erase_if(rows, [&](std::size_t r) { return r >= rows_.size(); });
  selected_ = rows;
  selectionText_.clear();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const ChElemInfo& e = *rows_[rows[k]];
    if (k == 0) {
      shownMin_ = e.minCount;
      shownMax_ = e.maxCount;
    } else {
      // Several rows show the span of their limits: 0..5 together with 2..9 shows 0..9. The
      // elements keep their own limits until ApplyLimits gives them a common pair.
      shownMin_ = std::min(shownMin_, e.minCount);
      shownMax_ = std::max(shownMax_, e.maxCount);
      selectionText_ += ",";
    }
    selectionText_ += e.symbol.Text();
  }
}

bool ElementIntervalsModel::ApplyLimits(unsigned min, unsigned max) {
  if (max < min) return false;
  shownMin_ = min;
  shownMax_ = max;
  for (std::size_t r : selected_) {
    rows_[r]->minCount = min;
    rows_[r]->maxCount = max;
  }
  return true;
}

void ElementIntervalsModel::Disable() {
  for (std::size_t r : selected_) rows_[r]->minCount = rows_[r]->maxCount = 0;
  // Selecting the same rows again recomputes the shown limits from the changed elements.
  Select(selected_);
}

void ElementIntervalsModel::Enable() {
  for (std::size_t r : selected_) {
    rows_[r]->minCount = 0;
    rows_[r]->maxCount = kElementOpenMax;
  }
  Select(selected_);
}

void ElementIntervalsModel::Delete(std::size_t row) {
  if (row >= rows_.size()) return;
  // The element is copied first, because the row points into the very set that remove is about to
  // change.
  const ChElemInfo gone = *rows_[row];
  working_.remove(gone);
  std::vector<std::size_t> kept;
  // Rows behind the deleted one move up by one: deleting row 2 from the selection 1, 2, 4 leaves
  // 1, 3.
  for (std::size_t r : selected_)
    if (r != row) kept.push_back(r > row ? r - 1 : r);
  FillRows();
  Select(kept);
}

void ElementIntervalsModel::Replace(const ChElemInfo& edited) {
  if (!edited.IsValid()) return;
  // The element is overwritten in place, so the row pointers stay valid and no refill is needed.
  for (ChElemInfo* e : rows_)
    if (*e == edited) *e = edited;
  Select(selected_);
}

bool ElementIntervalsModel::Add(const ChElemInfo& element) {
  if (!element.IsValid() || working_.contains(element.symbol.Text())) return false;
  const uint32_t before = working_.count();
  working_.insert(element);
  FillRows();
  Select({});
  // The count is compared with the one before the insertion, so an element the set did not take is
  // reported as false.
  return working_.count() > before;
}

std::string ElementIntervalsModel::SaveStart() {
  return ms_paths.element_file.empty() ? ms_paths.bin_dir : ms_paths.element_file;
}

bool ElementIntervalsModel::SaveAs(std::string path) {
  path = WithCeiExtension(path);
  // A file marked read-only is not replaced, even where the folder would let the rename through.
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!ec && fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
    Say("Cannot save the elements to " + path + ": the file is read-only.");
    return false;
  }
  // The text is built in memory first, so a failed output operation is noticed before the target
  // file is touched. The classic locale keeps the number format independent of the program's
  // locale.
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << working_;
  std::string error;
  if (!out || !ReplaceFile(path, out.str(), &error)) {
    Say("Cannot save the elements to " + path + ": " + (error.empty() ? std::string("cannot write") : error) +
        ". The file keeps its old contents.");
    return false;
  }
  return true;
}

bool ElementIntervalsModel::Apply() {
  if (working_.count() == 0) {
    Say(kNoElements);
    return false;
  }
  // The table is built first: a set it refuses leaves the program's set and table as they were.
  if (!atoms_.atomsinit(working_, &restrictions_)) {
    Say(kUnusableSet);
    return false;
  }
  elements_ = working_;
  FillRows();
  Select(selected_);
  return true;
}
