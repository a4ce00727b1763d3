/*
 * Reads spectra from a Transpec file, a JCAMP-DX file or a peak list and keeps them in a sorted
 * list, in an array for access by number, and in current_, the one on display. Loading runs in a
 * fixed order: ClearSpectra, Collect for each record, FlushCollected, RebuildArray, ShowResult,
 * where each step uses what the one before left. count_ is a running total while reading and
 * afterwards the number of records the list took. Saving writes the list, not the array or
 * current_.
 */
#include "app/spectra_document.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <locale>
#include <sstream>

#include "workbench/file_replace.h"
#include "workbench/peak_list.h"
#include "gui/user_messages.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/regular_file.h"
#include "spectra/peak_spectrum.h"
#include "spectra/program_tables.h"
#include "spectra/specin.h"

namespace {

constexpr const char* kUntitled = "Untitled";

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the file name is searched, so "/data.v2/run" has no extension, and "RUN.JDX" gives "jdx".
// Just A to Z are lowered, whatever the locale.
std::string LowerExtension(const std::string& path) {
  const std::string name = FileName(path);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

}  // namespace

SpectraDocument::SpectraDocument(UserMessages* messages) : messages_(messages), title_(kUntitled) {}

std::string SpectraDocument::CountText(uint32_t count) { return "Spectra:" + std::to_string(count); }

void SpectraDocument::Tell(const std::string& text) const {
  if (messages_ != nullptr) messages_->Message(text);
}

// `i` counts from 1, as the array does.
const TranSpecWin& SpectraDocument::spectrum(uint32_t i) const {
  return array_(KPOS, static_cast<int32_t>(i));
}

// The array and current_ keep their old contents until RebuildArray and ShowResult run.
void SpectraDocument::ClearSpectra() {
  spectra_.clear();
  count_ = 0;
}

void SpectraDocument::Collect(const TranSpecWin& record, const char* message) {
  // A copy is stored because the Open and JCAMP loops read each record into the same work object.
  collected_.push_back(std::make_unique<TranSpecWin>(record));
  ++count_;
  if (progress_) progress_(message, count_);
}

void SpectraDocument::FlushCollected() {
  // The list's order: rising ident, and of equal idents the one read later in front.
  std::vector<std::size_t> order(collected_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    const uint32_t ia = collected_[a]->ident;
    const uint32_t ib = collected_[b]->ident;
    // Comparing the reading positions leaves no two entries equal, so std::sort, which is not
    // stable, still gives one fixed order. Idents 5, 3, 5 end up as 3, then the 5 read last, then
    // the 5 read first.
    return ia != ib ? ia < ib : a > b;
  });
  // Linked from the last to the first, each record goes in front of the list at once; each is released
  // as soon as the list holds its copy.
  count_ = 0;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    // Counted anew, so a record the list refuses does not stay in count_.
    if (spectra_.insert(*collected_[*it])) ++count_;
    collected_[*it].reset();
  }
  collected_.clear();
}

// Copies the list into the array, with positions starting at 1. An array larger than needed is
// freed first. When memory runs out, count_ and x1_used drop to 0, so SelectSpectrum refuses every
// index.
bool SpectraDocument::RebuildArray() {
  const int32_t n = static_cast<int32_t>(count_);
  if (array_.x1_dim > n) array_.FREE();
  array_.ReAlloc(KPOS, n);
  if (!array_.ok) {
    TranSpec::LogError(KPOS, "out of memory");
    // A failed growth leaves the array unusable; a fresh one can try again next time.
    array_ = ARRAY<TranSpecWin>();
    count_ = 0;
    array_.x1_used = 0;
    return false;
  }
  array_.x1_used = n;
  int32_t i = 1;
  for (bool more = spectra_.first(); more && !spectra_.atEnd(); spectra_.next()) {
    // Keeps the copy inside the array should the list hold more than count_ records.
    if (i > n) break;
    array_(KPOS, i++) = *spectra_.that();
  }
  return true;
}

void SpectraDocument::EmptyCurrent() {
  current_.ident = 0;
  current_.identText = "";
  current_.name = "";
  current_.masses.x1_used = 0;
  current_.intensities.x1_used = 0;
  current_.groupMaxIntensity.x1_used = 0;
  current_.groupMaxMass.x1_used = 0;
}

// With an empty array only the index is reset; current_ keeps its contents, so ShowResult and New
// call EmptyCurrent first.
void SpectraDocument::SelectFirstSpectrum() {
  if (array_.x1_used > 0 && array_.x1_dim > 0) {
    currentIndex_ = 1;
    current_ = array_(KPOS, 1);
    current_.FindGroupMaxima();
  } else {
    currentIndex_ = 0;
  }
  TranSpecWin::ResetDisplay();
}

bool SpectraDocument::SelectSpectrum(uint32_t index) {
  // Index 0 means no spectrum and is refused. A refused index leaves current_ and currentIndex_ as
  // they were.
  if (index < 1 || index > count_ || static_cast<int32_t>(index) > array_.x1_used) return false;
  currentIndex_ = index;
  current_ = array_(KPOS, static_cast<int32_t>(index));
  current_.FindGroupMaxima();
  return true;
}

void SpectraDocument::ShowResult() {
  if (count_ == 0) EmptyCurrent();
  SelectFirstSpectrum();
}

void SpectraDocument::New() {
  ClearSpectra();
  array_.FREE();
  array_.x1_used = 0;
  EmptyCurrent();
  SelectFirstSpectrum();
  path_.clear();
  title_ = kUntitled;
}

bool SpectraDocument::Open(const std::string& path) {
  // Opened before anything is cleared, so a file that cannot be opened leaves the loaded spectra
  // in place.
  kernel::RegularFileIn in(path);
  if (!in.is_open()) {
    Tell("Cannot open the spectra file " + path + ".");
    return false;
  }
  // The classic locale reads numbers with a decimal point whatever the user's settings are; SaveAs
  // writes under the same locale.
  in.imbue(std::locale::classic());
  ClearSpectra();
  if (progress_) progress_("Loading", 0);
  TranSpecWin work;
  while (!in.eof() && !in.fail()) {
    in >> static_cast<TranSpec&>(work);
    // `work` is used again for each record, so a failed read at the end of the file must not
    // count, or leftovers of the record before could be added.
    if (work.valid && !in.fail()) Collect(work, "Loading");
  }
  FlushCollected();
  path_ = path;
  title_ = FileName(path);
  const bool built = RebuildArray();
  ShowResult();
  if (progress_) progress_("Ready", count_);
  return built;
}

// Both checks come before ClearSpectra, so a wrong extension or a missing file leaves the loaded
// spectra untouched.
bool SpectraDocument::Import(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext != "jdx" && ext != "txt") {
    Tell("Cannot import " + FileName(path) + ": only JCAMP-DX files (*.jdx) and ASCII peak lists (*.txt) can be imported.");
    return false;
  }
  if (!kernel::IsRegularFile(path)) {
    Tell("Cannot open the file " + path + ".");
    return false;
  }
  ClearSpectra();
  if (progress_) progress_("Importing", 0);
  if (ext == "jdx") {
    ReadJcamp(path);
  } else {
    ReadPeakList(path);
  }
  if (!RebuildArray()) {
    if (progress_) progress_("Ready", count_);
    return false;
  }
  ShowResult();
  // The imported spectra are no Transpec file yet: Save must ask for a name rather than overwrite the
  // file opened before.
  path_.clear();
  title_ = FileName(path);
  if (progress_) progress_("Ready", count_);
  return true;
}

void SpectraDocument::ReadJcamp(const std::string& path) {
  specin reader(program_atoms, path);
  ::spectrum s;
  TranSpecWin work;
  while (reader.read(s)) {
    // A record must both convert and be valid; others are skipped and reading goes on.
    if (s.to_transpec(work) && work.valid) Collect(work, "Importing");
  }
  FlushCollected();
}

// Reads all pairs, copies them into two arrays that start at 1, and makes one spectrum of each run
// that Split finds.
void SpectraDocument::ReadPeakList(const std::string& path) {
  kernel::RegularFileIn in(path);
  in.imbue(std::locale::classic());
  bool odd = false;
  const std::vector<peak_list::Pair> pairs = peak_list::ReadPairs(in, &odd);
  if (odd) LogInputError("next no listelem");  // the user's file: logged, the list is read on
  VEK_1D<int32_t> m;
  VEK_1D<float> intensity;
  const int32_t p = static_cast<int32_t>(pairs.size());
  m.ReAlloc(KPOS, p);
  intensity.ReAlloc(KPOS, p);
  if (!m.ok || !intensity.ok) {
    TranSpec::LogError(KPOS, "out of memory");
    // Nothing has been collected yet, so Import goes on with an empty document.
    return;
  }
  m.x1_used = p;
  intensity.x1_used = p;
  for (int32_t i = 1; i <= p; ++i) {
    m(KPOS, i) = pairs[static_cast<std::size_t>(i - 1)].mass;
    intensity(KPOS, i) = pairs[static_cast<std::size_t>(i - 1)].intensity;
  }
  for (const peak_list::Run& run : peak_list::Split(pairs)) {
    TranSpecWin work;
    // Run positions start at 0 and SetPeaks gets them plus 1: a run from 0 to 4 becomes peaks 1 to
    // 5. The ident is count_ + 1, and as only Collect raises count_, a run that SetPeaks refuses
    // uses up no number.
    if (!work.SetPeaks(count_ + 1, m, intensity, static_cast<uint32_t>(run.first + 1),
                       static_cast<uint32_t>(run.last + 1)))
      continue;
    work.Normalize(100.0f);
    Collect(work, "Importing");
  }
  FlushCollected();
}

bool SpectraDocument::Save() {
  // Without a path, as after New or Import, nothing is written and the caller has to ask for a
  // name and use SaveAs.
  if (path_.empty()) return false;
  return SaveAs(path_);
}

bool SpectraDocument::SaveAs(const std::string& path) {
  // The whole text is built in memory first, so a failure while formatting never reaches the file.
  std::ostringstream out;
  out.imbue(std::locale::classic());
  for (bool more = spectra_.first(); more && !spectra_.atEnd(); spectra_.next())
    out << static_cast<TranSpec&>(*spectra_.that());
  std::string error, notice;
  if (!out || !ReplaceFile(path, out.str(), &error, &notice)) {
    Tell("Cannot save the spectra to " + path + ": " + (error.empty() ? std::string("cannot write") : error) +
         ". The file keeps its old contents.");
    return false;
  }
  if (!notice.empty()) Tell(notice);
  // Path and title change only after the file is written, so a failed save under a new name leaves
  // the document tied to its old file.
  path_ = path;
  title_ = FileName(path);
  return true;
}
