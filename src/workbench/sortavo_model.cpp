/*
 * Runs the classifiers of a file over one spectrum and keeps the answers for listing and saving.
 * Open sets the precision, loads the default file and evaluates; LoadClassifiers by itself leaves
 * results and rows empty until Enter runs. The rows are indices into the results, so a change to
 * the results makes them stale and both are cleared together. Sorting moves only the rows, while
 * saving filters the results anew.
 */
#include "workbench/sortavo_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "workbench/file_replace.h"
#include "classify/sortavo_log.h"
#include "kernel/foundation/find_file.h"
#include "kernel/foundation/format_fraction.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/regular_file.h"

namespace {

// The text after the last separator ('/' or a stored '\').
std::string FileNamePart(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

int ClampPrecision(int p) { return std::clamp(p, SortavoModel::kMinPrecision, SortavoModel::kMaxPrecision); }

// Reduces the result of string::compare, whose size is unspecified, to -1, 0 or 1.
int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

bool ReadableDataFile(const std::string& path) { return kernel::IsRegularFile(path); }

// Equal results end up in reverse order of insertion, since a new one goes in front of those it
// ties with.
void InsertOrdered(std::vector<ClassErg>& list, const ClassErg& r, ClassErg::Order order) {
  auto it = list.begin();
  while (it != list.end() && order(*it, r)) ++it;
  list.insert(it, r);
}

SortavoModel::SortavoModel(const TranSpec& spectrum, MS_PATHS& settings) : settings_(settings) {
  spectrum_ = spectrum;
}

void SortavoModel::Open() {
  const float stored = settings_.sortavo_prec;
  // The finite test comes first because rounding a NaN or an infinity gives no usable integer. A
  // stored 120 becomes 99, 72.6 becomes 73, and a NaN becomes 95.
  precision = std::isfinite(stored) ? ClampPrecision(static_cast<int>(std::lround(stored))) : 95;
  file_name.clear();
  file_path.clear();
  if (ReadableDataFile(settings_.classifier_file)) {
    file_path = settings_.classifier_file;
    LoadClassifiers(file_path);
    file_name = FileNamePart(file_path);
  }
  Enter();
}

bool SortavoModel::LoadClassifiers(const std::string& path) {
  Status("Loading classifiers");
  const bool binary = path.find(".mcb") != std::string::npos;
  kernel::RegularFileIn in(path);
  Classif reader;
  reader.SetMode(binary ? Classif::kBinary : Classif::kText);
  // The features must be computed before any classifier is read, as each one is tied to this table
  // through SetFeatures.
  features_->SetSpectrum(spectrum_);
  classifiers_.clear();
  results_.clear();
  rows_.clear();
  found = yes = no = number = 0;
  if (progress) progress();
  if (!features_->IsValid()) {
    WriteSortavoError(__FILE__, __LINE__, "error while allocating class SpecFeat");
    return false;
  }
  while (in && !in.eof()) {
    // The one reader object is reused for every block, so it is tied to the features again before
    // each read; push_back then stores a copy.
    if (!reader.SetFeatures(*features_)) {
      WriteSortavoError(__FILE__, __LINE__, "error while initializing class Classifier");
      return false;
    }
    const std::streampos before = in.tellg();
    in >> reader;
    // A block that fails to read or is not valid is not counted, so `number` equals the size of
    // the classifier list.
    if (!in.fail() && !in.bad() && reader.IsValid()) {
      classifiers_.push_back(reader);
      ++number;
      if (progress) progress();
    }
    // A block that could not be read and left the stream where it was would be met again and again.
    if (in && in.tellg() == before) break;
  }
  Status("Ready");
  return true;
}

// Has to run again after `precision` changes, or the rows and counts still reflect the old value.
void SortavoModel::Enter() {
  rows_.clear();
  found = yes = no = 0;
  results_.clear();
  for (Classif& c : classifiers_) {
    ClassErg r;
    if (r.Set(c, kEvaluationPrecision))
      InsertOrdered(results_, r, ClassErg::ByAnswerThenText);
    else
      WriteSortavoError(__FILE__, __LINE__, "sortavo calculation error");
  }
  // The rows are gathered only once all results are in, because each ordered insertion shifts the
  // indices behind it.
  const float p = static_cast<float>(precision);
  for (std::size_t i = 0; i < results_.size(); ++i) {
    if (results_[i].IsYes(p)) {
      rows_.push_back(i);
      ++yes;
    } else if (results_[i].IsNo(p)) {
      rows_.push_back(i);
      ++no;
    }
  }
  found = yes + no;
}

int SortavoModel::CompareRows(const ClassErg& a, const ClassErg& b, int column) {
  switch (column) {
    case kName: return Sign(a.name.compare(b.name));
    case kAnswer:
      if (a.yes && b.no) return -1;
      if (a.no && b.yes) return 1;
      return 0;
    // Higher precision goes first, whereas the value column puts the lower value first.
    case kPrecision: return a.precision > b.precision ? -1 : a.precision < b.precision ? 1 : 0;
    case kValue: return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
    case kDescription: return Sign(a.text.compare(b.text));
    case kType:
      if (a.type == Classif::kLda && b.type == Classif::kRbf) return -1;
      if (a.type == Classif::kRbf && b.type == Classif::kLda) return 1;
      return 0;
    default: return 0;
  }
}

void SortavoModel::SortRows(int column) {
  // The stable sort keeps the previous order among ties, so sorting by description and then by
  // answer leaves each answer group ordered by description.
  std::stable_sort(rows_.begin(), rows_.end(), [&](std::size_t a, std::size_t b) {
    return CompareRows(results_[a], results_[b], column) < 0;
  });
}

std::string SortavoModel::SaveText() const {
  // Uses the precision as it is now, so after a change without Enter the saved lines can differ
  // from the listed rows.
  const float p = static_cast<float>(precision);
  std::ostringstream out;
  for (const ClassErg& r : results_)
    if (r.IsYes(p) || r.IsNo(p)) out << r;
  return out.str();
}

bool SortavoModel::Save(const std::string& path, std::string* error, std::string* notice) const {
  return ReplaceFile(path, SaveText(), error, notice);
}

void SortavoModel::Close() { settings_.sortavo_prec = static_cast<float>(precision); }

std::vector<std::string> SortavoModel::RowTexts(const ClassErg& r) {
  char number[32];
  std::snprintf(number, sizeof number, "%.0f", static_cast<double>(r.precision));
  return {r.name, r.yes ? "Y" : "   N", number, FormatFortranE(r.value), r.text, r.type == Classif::kLda ? "LDA" : "RBF"};
}

void SortavoModel::Status(const std::string& text) const {
  if (status) status(text);
}
