/*
 * Turns one prepared spectrum into a ranked list of generated structures, step by step on the
 * calling thread. SetSpectrum has to succeed first; Run then hands a RunState from step to step,
 * and a step that returns false ends the run with its messages already in the outcome. What the
 * windows may read meanwhile (structure records, ranking, formulas and the completion flag) lives
 * in the object under mutex_, while the rest of the run's data stays in RunState without a lock.
 * The ranking holds positions in the structure records, not molecules, so both are cleared
 * together and copied together. The view functions switch from generated order to ranked order
 * only once a run has completed.
 */
#include "workbench/expert_mode.h"

#include <algorithm>
#include <iomanip>
#include <cstdio>
#include <fstream>
#include <list>
#include <sstream>

#include "workbench/fragment_ranking.h"
#include "workbench/generator_run_token.h"
#include "workbench/structure_rating.h"
#include "classify/class_elect.h"
#include "classify/class_erg.h"
#include "classify/class_info.h"
#include "classify/classif.h"
#include "classify/elem_comp.h"
#include "classify/sortavo_log.h"
#include "classify/spectral_features.h"
#include "handover/vedra_transformer.h"
#include "kernel/foundation/binary_stream.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/regular_file.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/generator/generator_run.h"
#include "spectra/aes.h"
#include "spectra/reliability_table.h"

namespace {

constexpr const char* kFinished = "Computation finished successfully !";
constexpr const char* kAborted = "Computation aborted !";

std::string FormatValue(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Whole(int64_t value) { return std::to_string(value); }

// Every classifier's answer and the class information each answer switched on.
void TraceClasses(std::ostream& trace, const std::vector<ClassErg>& results, const std::vector<ClassInfo>& infos) {
  trace << "classifier answers:\n";
  for (const ClassErg& r : results) trace << r;
  trace << "class information switched on:\n";
  for (const ClassInfo& c : infos) {
    if (!(c.use_sum1 || c.use_sum2 || c.use_sub1 || c.use_sub2)) continue;
    trace << "  " << c.FirstName() << ':' << (c.use_sum1 ? " formula(yes)" : "") << (c.use_sum2 ? " formula(no)" : "")
          << (c.use_sub1 ? " substructures(yes)" : "") << (c.use_sub2 ? " substructures(no)" : "") << '\n';
  }
}

}  // namespace

// What one run keeps besides the results the windows read.
struct ExpertMode::RunState {
  // The settings, the stop and the text sink are borrowed from the caller of Run and must live
  // until it returns.
  const Settings& settings;
  const StructureRanking::Stop& stop;
  const TextSink& texts;
  Outcome outcome;
  std::vector<ClassInfo> infos;
  std::vector<ClassErg> results;
  ReliabilityTable reliability;
  std::vector<uint32_t> masses;
  // Kept beyond PrepareInput because Generate takes the record for the second and later formulas
  // from it.
  std::unique_ptr<VedraTransformer> transformer;
  INPUTFILE40 input;
  BSTbase stream;  // the run's thread's, for the records
  StructureRecords::Entry entry;

  void Text(int field, const std::string& text) const {
    if (texts) texts(field, text);
  }
  // Returns false so that a step can leave with "return run.Stop(...)". The outcome's end is not
  // touched and keeps its initial kStopped.
  bool Stop(const std::string& message) {
    outcome.messages.push_back(message);
    return false;
  }
  // Same pattern as Stop, but the end is set to kAborted, which tells a requested abort from a run
  // that could not go on.
  bool Aborted() {
    outcome.end = End::kAborted;
    return Stop(kAborted);
  }
};

const std::vector<int>& ExpertMode::ResultFields() {
  static const std::vector<int> fields = {kSubstructuresNo, kSubstructuresYes, kClassifiersNo, kClassifiersYes,
                                          kCandidatesResult, kPrecisionResult, kMasses, kMolecules,
                                          kTime, kAnalyzed, kBestMatch};
  return fields;
}

// Takes a snapshot, so later changes to these paths and flags do not reach a run already given its
// settings. The run folder, the structure limit, the fixed formulas and the trace are not set here
// and keep their defaults; with the run folder empty, Generate uses the temporary folder.
ExpertMode::Settings ExpertMode::Settings::FromPaths() {
  Settings s;
  s.yesPrecision = ms_paths.vedra_prec_yes;
  s.noPrecision = ms_paths.vedra_prec_no;
  s.goodlistPrecision = ms_paths.goodlist_prec;
  s.goodlistEntries = ms_paths.goodlist_entries;
  s.massPrecision = ms_paths.mass_confidence;
  s.briskoMinPrecision = ms_paths.brisko_min_prec;
  s.briskoMaxCandidates = ms_paths.brisko_max_cand;
  s.classifierFile = ms_paths.classifier_file;
  s.classInfoFile = ms_paths.classinfo_file;
  s.learnFile = ms_paths.learn_file;
  s.reactionFolder = ms_paths.rxn_dir;
  s.tmpFolder = ms_paths.tmp_dir;
  s.errorLog = ms_paths.error_log;
  s.orderly = ms_paths.orderly_fl;
  s.writeInput = ms_paths.write_input_fl;
  s.noStore = ms_paths.no_store_fl;
  return s;
}

ExpertMode::ExpertMode(atomtab& atoms) : atoms_(atoms) {}
ExpertMode::~ExpertMode() = default;

// The working record is replaced by a fresh one before it is filled, so nothing of an earlier
// spectrum stays in it. Both members have already changed when the answer is false. Run reads them
// without taking mutex_, so this call belongs before a run, not beside one.
bool ExpertMode::SetSpectrum(const TranSpec& spectrum) {
  spectrumCopy_ = spectrum;
  spectrum_ = ::spectrum();
  return spectrumCopy_.IsValid() && spectrum_.from_transpec(spectrumCopy_, atoms_) && RatableSpectrum(spectrum_);
}

std::map<int, std::string> ExpertMode::ParameterTexts(const Settings& s) {
  std::map<int, std::string> t;
  // Every result field gets an empty text first, so that Run, which sends this whole map at its
  // start, wipes the figures of the run before.
  for (int f : ResultFields()) t[f] = "";
  if (s.yesPrecision != 0) t[kPrecisionYes] = FormatValue("%.0f", s.yesPrecision);
  if (s.noPrecision != 0) t[kPrecisionNo] = FormatValue("%.0f", s.noPrecision);
  // The precision belongs to the number of entries: with 0 entries neither text is set, even when
  // a precision is given.
  if (s.goodlistEntries != 0) {
    if (s.goodlistPrecision != 0) t[kPrecisionAdd] = FormatValue("%.0f", s.goodlistPrecision);
    t[kNumberAdd] = Whole(s.goodlistEntries);
  }
  if (s.massPrecision != 0) t[kPrecisionMasses] = FormatValue("%.1f", s.massPrecision);
  if (s.briskoMinPrecision != 0) t[kPrecisionBrisko] = FormatValue("%.0f", s.briskoMinPrecision);
  if (s.briskoMaxCandidates != 0) t[kCandidatesBrisko] = Whole(s.briskoMaxCandidates);
  return t;
}

// A precision of 98 gives the limit (100 - 98) * 0.01 = 0.02, so a distance is kept when it makes
// up at least 2 percent of the table's total. With base 200 and only the distances 0 and 2
// reaching that, the result is 200, 202. A precision of 100 gives the limit 0 and lets every
// distance up to and including kMaxTolerance through.
std::vector<uint32_t> ExpertMode::CandidateMasses(uint32_t base, float massPrecision) {
  static const aes statistic;
  const double limit = (100.0 - static_cast<double>(massPrecision)) * 0.01;
  std::vector<uint32_t> out;
  for (unsigned d = 0; d <= aes::kMaxTolerance; ++d)
    if (static_cast<double>(statistic.freq[d]) / statistic.freqTotal >= limit) out.push_back(base + d);
  return out;
}

ExpertMode::Outcome ExpertMode::Run(const Settings& settings, const StructureRanking::Stop& stop,
                                    const TextSink& texts) {
  // Aggregate initialisation follows the order of RunState's members: the first three bind the
  // references, the rest start empty. A member added to RunState needs its place here too.
  RunState run{settings, stop, texts, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  for (const auto& [field, text] : ParameterTexts(settings)) run.Text(field, text);
  {
    // All four are reset under one lock, so no reader can meet old ranking positions beside an
    // emptied record list.
    std::lock_guard lock(mutex_);
    results_.Clear();
    ranked_.clear();
    formulas_.clear();
    rankedDone_ = false;
  }
  if (!Classify(run)) {
    run.Stop("An error occured while initializing classifiers");
    return run.outcome;
  }
  // The classes whose substructures the answers support.
  ClassElect select;
  select.SetParameters(settings.yesPrecision, settings.noPrecision, settings.goodlistEntries == 0,
                       settings.goodlistEntries, settings.goodlistPrecision);
  select.Select(run.infos, run.results);
  if (settings.trace != nullptr) TraceClasses(*settings.trace, run.results, run.infos);
  int subYes = 0, subNo = 0, yes = 0, no = 0;
  for (const ClassInfo& c : run.infos) {
    // Only classes switched on in one direction count. A class with both use_sub1 and use_sub2 set
    // adds to neither number.
    subYes += c.use_sub1 && !c.use_sub2;
    subNo += c.use_sub2 && !c.use_sub1;
  }
  for (const ClassErg& r : run.results) {
    // Yes is asked first, so an answer that meets both thresholds counts as yes only. One that
    // meets neither is left out, and the two numbers may add up to less than the number of
    // classifiers.
    if (r.IsYes(settings.yesPrecision)) {
      ++yes;
    } else if (r.IsNo(settings.noPrecision)) {
      ++no;
    }
  }
  run.Text(kClassifiersYes, Whole(yes));
  run.Text(kClassifiersNo, Whole(no));
  run.Text(kSubstructuresYes, Whole(subYes));
  run.Text(kSubstructuresNo, Whole(subNo));
  // LoadLearnFile has already put its own message into the outcome, so this text follows as the
  // second one.
  if (!LoadLearnFile(run)) {
    run.Stop("An error occured while initializing statistics");
    return run.outcome;
  }
  // Groups are addressed from 1 here, so groupCount names the last one. Without any group there is
  // no base mass, and the list stays empty.
  run.masses = spectrum_.groupCount == 0
                   ? std::vector<uint32_t>{}
                   : CandidateMasses(spectrum_.group(spectrum_.groupCount).max_mass(), settings.massPrecision);
  run.Text(kMasses, Whole(static_cast<int64_t>(run.masses.size())));
  if (settings.trace != nullptr) {
    *settings.trace << "candidate masses:";
    for (uint32_t m : run.masses) *settings.trace << ' ' << m;
    *settings.trace << '\n';
  }
  // The order is fixed by what each step leaves for the next: formulas, then the generator record
  // built from the first of them, then the stored structures, then their ratings. Each of these
  // steps sets its own message and end before it returns false, so nothing is added here.
  if (!ProposeFormulas(run) || !PrepareInput(run) || !Generate(run) || !RankStructures(run)) return run.outcome;
  {
    std::lock_guard lock(mutex_);
    // Set only after every structure has been gone through. An aborted ranking leaves its partial
    // list in ranked_, but the views keep showing the generated structures.
    rankedDone_ = true;
  }
  run.outcome.end = End::kFinished;
  run.outcome.messages.push_back(kFinished);
  return run.outcome;
}

bool ExpertMode::Classify(RunState& run) {
  if (!ClassResults(run.settings.classifierFile, run.results)) return false;
  ReadClassInfoFile(run.settings.classInfoFile, run.infos);
  return true;
}

// Works in two passes: the whole file is read into a list, then each classifier is calculated and
// inserted by name. The insertion is a binary search, so anything already in the results must be
// in name order when this is called.
bool ExpertMode::ClassResults(const std::string& path, std::vector<ClassErg>& results) const {
  const bool binary = path.find(".mcb") != std::string::npos;
  kernel::RegularFileIn in(path);
  SpecFeat features;
  if (!features.SetSpectrum(spectrumCopy_) || !features.IsValid()) {
    WriteSortavoError("ExpertModeDlg", 191, "error while allocating class SpecFeat");
    return false;
  }
  std::list<Classif> classifiers;
  // The features are set before the classifier is read from the stream. A failed read drops that
  // classifier and ends the loop through the stream state, whereas one that was read well but is
  // not valid is skipped and reading goes on.
  while (in && !in.eof()) {
    Classif c;
    if (!c.SetFeatures(features)) {
      WriteSortavoError("ExpertModeDlg", 199, "error while initializing class Classifier");
      return false;
    }
    if (binary) c.SetMode(Classif::kBinary);
    in >> c;
    // Adding at the front reverses the file order, which decides the order of equal names: of two
    // classifiers A read one after the other, the second is calculated first, and upper_bound then
    // places the first behind it.
    if (!in.fail() && !in.bad() && c.IsValid()) classifiers.push_front(c);
  }
  for (Classif& c : classifiers) {
    ClassErg r;
    // A classifier whose calculation fails is logged and left out; the others still give their
    // answers.
    if (r.Set(c, 50.0f)) {
      results.insert(std::upper_bound(results.begin(), results.end(), r, ClassErg::ByName), r);
    } else {
      WriteSortavoError("ExpertModeDlg", 217, "sortavo calculation error");
    }
  }
  return true;
}

bool ExpertMode::LoadLearnFile(RunState& run) {
  kernel::RegularFileIn in(run.settings.learnFile);
  std::string word;
  // The first word must be present but is not used further; the table is read from what follows
  // it. The width keeps the word to at most 64 characters.
  if (!in || !(in >> std::setw(64) >> word) || word.empty() || !(in >> run.reliability)) {
    run.outcome.messages.push_back(".lrn file not found !");
    return false;
  }
  return true;
}

bool ExpertMode::ProposeFormulas(RunState& run) {
  const Settings& s = run.settings;
  // Formulas given in the settings replace the whole proposal: no masses are tried and no
  // candidate is rated. The precision result stays empty, as nothing was measured.
  if (!s.formulas.empty()) {
    {
      std::lock_guard lock(mutex_);
      formulas_ = s.formulas;
    }
    run.Text(kCandidatesResult, Whole(static_cast<int64_t>(s.formulas.size())));
    return true;
  }
  ElemComp e;
  e.masses = run.masses;
  std::ostringstream scratchText;
  // The composition step needs a stream to write to. Without a trace its text goes into a local
  // string that is dropped on return.
  std::ostream& scratch = s.trace != nullptr ? *s.trace : scratchText;
  if (!e.Init(atoms_, spectrum_, run.reliability, run.infos, s.briskoMinPrecision, s.briskoMaxCandidates, scratch))
    return run.Stop("out of memory (ElemComp::Init)");
  // Zeros in the settings are passed to Init as they are; the values in force for them are then
  // put in place here, before the candidates are generated.
  if (s.briskoMinPrecision == 0) e.reliability = 100;
  if (s.briskoMaxCandidates == 0) e.max_count = 0;
  e.GenerateCandidates(scratch);
  if (s.trace != nullptr) {
    *s.trace << "candidates: " << e.candidates.size() << '\n';
    for (const EmpForm& f : e.candidates)
      *s.trace << "  " << f.ToString() << " mass " << f.mass << " pre-rating " << f.value << '\n';
  }
  for (e.FirstCandidate(); !e.CandidatesDone();) {
    // Looked at between candidates, while the rating itself watches the same stop through its fit
    // part, so a long single rating can be left as well.
    if (run.stop.Aborted()) return run.Aborted();
    EmpForm rated;
    // False before the end only when the fit saw the stop request.
    if (!e.RateNextCandidate(run.stop.fit, rated) && !e.CandidatesDone()) return run.Aborted();
  }
  if (s.trace != nullptr) {
    *s.trace << "rated candidates (match value, lower is better):\n";
    for (const EmpForm& f : e.rated) *s.trace << "  " << f.ToString() << ' ' << f.value << '\n';
  }
  e.SelectSuggested(scratch);
  {
    // The list is published before it is tested for being empty, so the windows see the count 0
    // together with the stop message.
    std::lock_guard lock(mutex_);
    formulas_ = e.suggested;
  }
  run.Text(kCandidatesResult, Whole(static_cast<int64_t>(e.suggested.size())));
  if (e.reliability_used != 0) run.Text(kPrecisionResult, Whole(e.reliability_used));
  // Past this point the list has at least one formula, which PrepareInput relies on when it takes
  // the first.
  if (e.suggested.empty()) return run.Stop("No molecular formula !");
  return true;
}

namespace {

// The record as the generator reads it: written as generator input and read back. The copy writes its
// substructure paths as the original does (absolute for the transformer's record), so that a "karven.inp"
// written from it reads from any folder.
bool CopyInput(INPUTFILE40& from, INPUTFILE40& to) {
  std::stringstream text;
  to.absolute_paths = from.absolute_paths;
  return INPUTFILE40::SchreibeFile(text, from) && INPUTFILE40::LeseFile(text, to);
}

}  // namespace

// Builds the generator record from the first formula and the class information, then passes it
// through the generator's own text form into run.input. It reads formulas_ without the lock
// because only the run changes that list, on this same thread.
bool ExpertMode::PrepareInput(RunState& run) {
  run.transformer = std::make_unique<VedraTransformer>();
  run.transformer->no_write = true;
  std::ostringstream scratch;
  if (!run.transformer->Transform(formulas_.front(), run.infos, scratch) || !run.transformer->ok) {
    char text[600];
    // The buffer bounds the message: a very long log path is cut, not written past the end.
    std::snprintf(text, sizeof text, "KARVEN Input Error !\n See %s for details", run.settings.errorLog.c_str());
    return run.Stop(text);
  }
  if (!CopyInput(run.transformer->input, run.input)) return run.Stop("Something's wrong with the KARVEN input !");
  return true;
}

// Runs the generator once per formula and appends each structure to the shared records. The
// variable count belongs to the formula in work, total and seconds to the ones already finished,
// and the texts show their sum: 120 structures from earlier formulas and 35 so far show as 155. A
// formula that cannot be prepared or started is skipped, and the next one is tried.
bool ExpertMode::Generate(RunState& run) {
  const Settings& s = run.settings;
  const std::string folder = s.runFolder.empty() ? s.tmpFolder : s.runFolder;
  // One structure generation at a time in the program.
  GeneratorRunToken token;
  if (!token.Held()) return run.Stop(GeneratorRunToken::kRunRefused);
  GeneratorRun job;
  GeneratorRunOptions options;
  options.threads = 0;  // the cores the process may use; the structures come in the order of one thread
  options.run_dir = folder;
  int64_t total = 0;
  double seconds = 0;
  std::vector<EmpForm> formulas;
  {
    // The loop works on a copy, so the lock is not held while the generator runs and the windows
    // can go on reading.
    std::lock_guard lock(mutex_);
    formulas = formulas_;
  }
  for (std::size_t k = 0; k < formulas.size(); ++k) {
    // The first formula's record came from the class information; the others keep its substructures and
    // take their own formula.
    if (k > 0 && (!run.transformer->InitSumfor(formulas[k]) || !CopyInput(run.transformer->input, run.input)))
      continue;
    // Set anew for each formula, because CopyInput fills run.input again from the transformer's
    // record. It comes before the input file is written, so the file shows the record the
    // generator gets.
    if (s.orderly) {
      run.input.gen_method = 1;
      run.input.filter_aromatic_doublettes = false;
    }
    if (s.writeInput) {
      // The file goes to the temporary folder even when a run folder is set, and each formula uses
      // the same name.
      std::ostringstream text;
      if (INPUTFILE40::SchreibeFile(text, run.input))
        kernel::WriteFreshFile(kernel::PathIn(s.tmpFolder, "karven.inp"), text.str());
    }
    if (!job.Start(run.input, options)) continue;
    int64_t count = 0;
    for (GeneratorRun::Event event = job.Next(); event == GeneratorRun::Event::kStructure ||
                                                 event == GeneratorRun::Event::kInterim;
         event = job.Next()) {
      // Tested before the event is used: a structure that arrives together with an abort request
      // is neither counted nor stored. The texts are written before the cancel, so they keep the
      // last state of the running job.
      if (run.stop.Aborted()) {
        run.Text(kMolecules, Whole(total + count));
        run.Text(kTime, FormatValue("%.1f s", seconds + job.Seconds()));
        job.Cancel();
        return run.Aborted();
      }
      if (event == GeneratorRun::Event::kInterim) {
        // The window shows the run going on: the structures so far and the time.
        run.Text(kMolecules, Whole(total + count));
        run.Text(kTime, FormatValue("%.1f s", seconds + job.Seconds()));
        continue;
      }
      // Counted even when structures are not stored. The molecule count then grows while the
      // records stay empty, and the ranking finds nothing to rate.
      ++count;
      if (!s.noStore) {
        // The encoding uses the run's own stream and entry and happens outside the lock; readers
        // wait only for the append.
        StructureRecords::Encode(job.Structure(), run.stream, run.entry);
        std::lock_guard lock(mutex_);
        results_.Append(run.entry);
      }
      // The structure that reaches the limit has already been counted and stored. With a limit of
      // 1000, exactly 1000 are kept before the job is cancelled and the next formula begins.
      if (s.maxStructuresPerFormula > 0 && count >= s.maxStructuresPerFormula) {
        job.Cancel();
        break;
      }
    }
    total += count;
    seconds += job.Seconds();
    run.Text(kMolecules, Whole(total));
    run.Text(kTime, FormatValue("%.1f s", seconds));
  }
  // Repeated after the loop for the case that every formula was skipped; the fields then show 0
  // and 0.0 s instead of staying empty.
  run.Text(kMolecules, Whole(total));
  run.Text(kTime, FormatValue("%.1f s", seconds));
  return true;
}

// Rates the stored structures one at a time: rebuild the molecule, collect its fragments, rate
// them against the spectrum and insert the rating into the sorted list. The lock is taken only to
// read a record and to insert a rating, so the windows stay able to read during the long work
// between.
bool ExpertMode::RankStructures(RunState& run) {
  const ReactionSet reactions = LoadReactions(run.settings.reactionFolder, false);
  for (const std::string& w : reactions.warnings) ms_paths.AppendWarning(w);
  karven4::FragmentGener generator;
  generator.ionisationReactions = reactions.ionisations;
  generator.fragmentationReactions = reactions.fragmentations;
  int analyzed = 0;
  // The best match can only fall from this start, since lower ratings are better. It is also what
  // an abort before the first rating reports.
  float best = 100.0f;
  // The structures of this run, newest first; only this thread adds to the list.
  std::size_t made = 0;
  {
    std::lock_guard lock(mutex_);
    made = results_.Size();
  }
  // The test comes before the decrement takes effect in the body: with three records the loop
  // visits 2, 1, 0, and with none it does not start.
  for (std::size_t i = made; i-- > 0;) {
    StructureRecords::Structure m;
    {
      std::lock_guard lock(mutex_);
      m = results_.At(i);
    }
    // A record that gives no molecule is passed over without counting as analyzed, so that number
    // can stay below the number of records.
    if (!m) continue;
    auto structure = std::make_unique<MOLECULE_MM>();
    structure->SetMolecule(*m);
    if (CollectFragments(generator, *structure, atoms_, true, run.stop) != FragmentsEnd::kDone) {
      run.Text(kAnalyzed, Whole(analyzed));
      run.Text(kBestMatch, MatchText(best));
      return run.Aborted();
    }
    structure->value = StructureRating(spectrum_, *structure, atoms_, run.stop.fit);
    // A stopped rating is signalled through the value itself, so it must be caught before the
    // value reaches the minimum or the ranked list.
    if (RatingStopped(structure->value)) {
      run.Text(kAnalyzed, Whole(analyzed));
      run.Text(kBestMatch, MatchText(best));
      return run.Aborted();
    }
    best = std::min(best, structure->value);
    {
      // The rating is kept with the structure's place in the result list; the fragments go.
      std::lock_guard lock(mutex_);
      // Before the first entry rated equal or worse.
      const auto at = std::lower_bound(ranked_.begin(), ranked_.end(), structure->value,
                                       [](const RankedEntry& e, float v) { return e.value < v; });
      // With 12, 20, 20 in the list, a new 20 goes to position 1. As the loop runs from newest to
      // oldest, equal ratings end up with the earlier generated structure first. The stored
      // position i stays right because records are only appended until the next run clears both
      // lists.
      ranked_.insert(at, RankedEntry{structure->value, i});
    }
    ++analyzed;
    run.Text(kAnalyzed, Whole(analyzed));
    run.Text(kBestMatch, MatchText(best));
  }
  return true;
}

// Newest first. Records that give no molecule are left out, so the list can be shorter than
// ResultCount.
std::vector<MOLECULE> ExpertMode::Results() const {
  std::lock_guard lock(mutex_);
  std::vector<MOLECULE> out;
  out.reserve(results_.Size());
  for (std::size_t i = results_.Size(); i-- > 0;)
    if (const StructureRecords::Structure m = results_.At(i)) out.push_back(*m);
  return out;
}

StructureRecords ExpertMode::Records() const {
  std::lock_guard lock(mutex_);
  // The returned copy is complete before the lock is released, since the return value is made
  // before the local guard is destroyed.
  return results_;
}

std::size_t ExpertMode::ResultCount() const {
  std::lock_guard lock(mutex_);
  return results_.Size();
}

// Both lists are copied under one lock, so the positions in the ranking fit the copied records.
// The functions in the returned source share ownership of the copies; they can therefore be called
// later without the lock, even after a new run has cleared this object's lists.
structure_handover::StructureSource ExpertMode::ViewSource(bool& named) const {
  std::lock_guard lock(mutex_);
  auto records = std::make_shared<const StructureRecords>(results_);
  named = rankedDone_;
  if (!rankedDone_) return structure_handover::NewestFirst(std::move(records));
  auto ranked = std::make_shared<const std::vector<RankedEntry>>(ranked_);
  return {ranked->size(), [records, ranked](std::size_t k) { return records->At((*ranked)[k].result); },
          [ranked](std::size_t k) { return (*ranked)[k].value; }};
}

std::size_t ExpertMode::ResultBytes() const {
  std::lock_guard lock(mutex_);
  // The ranking counts with its capacity, which includes space reserved but not yet filled.
  return results_.Bytes() + ranked_.capacity() * sizeof(RankedEntry);
}

bool ExpertMode::Ranked() const {
  std::lock_guard lock(mutex_);
  return rankedDone_;
}

// Before a complete run each rating is 0 as a mere filler; callers must look at named before they
// use it, since 0 would otherwise read as a very good match.
std::vector<std::pair<MOLECULE, float>> ExpertMode::ViewStructures(bool& named) const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<MOLECULE, float>> out;
  named = rankedDone_;
  if (rankedDone_) {
    for (const RankedEntry& r : ranked_)
      if (const StructureRecords::Structure m = results_.At(r.result)) out.emplace_back(*m, r.value);
  } else {
    for (std::size_t i = results_.Size(); i-- > 0;)
      if (const StructureRecords::Structure m = results_.At(i)) out.emplace_back(*m, 0.0f);
  }
  return out;
}

// Takes no lock of its own: ViewStructures locks mutex_, which is not recursive, and locking it
// here as well would block forever. The call in the loop head sets named before the first pass
// reads it, and each molecule is moved out of the temporary list instead of being copied again.
std::vector<std::pair<MOLECULE, std::string>> ExpertMode::ViewList() const {
  bool named = false;
  std::vector<std::pair<MOLECULE, std::string>> out;
  for (auto& [m, rating] : ViewStructures(named)) out.emplace_back(std::move(m), named ? MatchText(rating) : std::string());
  return out;
}

// Does not ask whether the ranking is complete: during a run, or after an aborted one, it gives
// the ratings found so far in ascending order.
std::vector<float> ExpertMode::RankedRatings() const {
  std::lock_guard lock(mutex_);
  std::vector<float> out;
  for (const RankedEntry& r : ranked_) out.push_back(r.value);
  return out;
}

std::vector<EmpForm> ExpertMode::Formulas() const {
  std::lock_guard lock(mutex_);
  return formulas_;
}
