// The classification of one spectrum by every classifier of a classifier file: the logic of the Sortavo
// dialog. The classifiers are read once; each evaluation answers all of them at the minimum precision 50
// and lists the yes and no answers that reach the listing precision. The listing precision starts at the
// value the last dialog of the run left in the settings and goes back there when the dialog closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classify/class_erg.h"
#include "classify/classif.h"
#include "classify/spectral_features.h"
#include "spectra/transpec.h"

class MS_PATHS;

class SortavoModel {
 public:
  static constexpr int kMinPrecision = 50;
  static constexpr int kMaxPrecision = 99;
  // The precision every classifier is evaluated with; the listing precision only filters.
  static constexpr float kEvaluationPrecision = 50.0f;
  // The list's columns.
  enum Column { kName = 0, kAnswer, kPrecision, kValue, kDescription, kType, kColumns };

  // `settings` holds the listing precision between dialogs and the default classifier file.
  SortavoModel(const TranSpec& spectrum, MS_PATHS& settings);
  SortavoModel(const SortavoModel&) = delete;
  SortavoModel& operator=(const SortavoModel&) = delete;

  // What the dialog does when it opens: the precision from the settings, the default classifier file when
  // it can be read (otherwise no file and no classifiers), then one evaluation.
  void Open();
  // Reads every classifier of `path` (binary when ".mcb" stands anywhere in it, tagged text otherwise);
  // false when the spectrum cannot be prepared, with the Sortavo log saying so. The classifiers read
  // before a broken block stay; a path that is no regular file gives none.
  bool LoadClassifiers(const std::string& path);
  // Evaluates every classifier and lists the answers that reach the listing precision, in result order.
  void Enter();
  // Sorts the listed rows by a column, as a click on its header does.
  void SortRows(int column);
  // <0, 0 or >0 as `a` goes before, with or after `b` in a column's order.
  static int CompareRows(const ClassErg& a, const ClassErg& b, int column);

  // The answers that reach the listing precision, in result order (not the order on screen), one line each;
  // written through a temporary file renamed at the end. False, with the reason in `error`, when the file
  // cannot be written.
  bool Save(const std::string& path, std::string* error, std::string* notice = nullptr) const;
  // The text Save writes.
  std::string SaveText() const;
  // Writes the listing precision back to the settings, as the dialog does when its window goes.
  void Close();

  // Shown in the main window's status bar while the classifiers load ("Loading classifiers", "Ready").
  std::function<void(const std::string&)> status;
  // Called after each classifier read, so that the counts can be shown at once.
  std::function<void()> progress;

  int precision = 95;       // listing precision, 50..99
  std::string file_name;    // file name part of the classifier file
  std::string file_path;    // the classifier file
  unsigned number = 0;      // classifiers read
  unsigned found = 0, yes = 0, no = 0;  // rows listed, of them yes and no answers

  const std::vector<Classif>& classifiers() const { return classifiers_; }
  // Every result that could be computed, in result order 2 (yes, no, none; each by description).
  const std::vector<ClassErg>& results() const { return results_; }
  // The listed rows as indices into results(), in the order on screen.
  const std::vector<std::size_t>& rows() const { return rows_; }
  const TranSpec& spectrum() const { return spectrum_; }

  // The texts of a row: name, "Y" or "   N", precision "%.0f", value, description, "LDA" or "RBF".
  static std::vector<std::string> RowTexts(const ClassErg& r);

 private:
  void Status(const std::string& text) const;

  MS_PATHS& settings_;
  TranSpec spectrum_;
  // The classifiers point at this table, so it never moves.
  std::unique_ptr<SpecFeat> features_ = std::make_unique<SpecFeat>();
  std::vector<Classif> classifiers_;
  std::vector<ClassErg> results_;
  std::vector<std::size_t> rows_;
};

// Whether a classification data file can be read: a regular file the user may read (a pipe or a device
// would block or never end).
bool ReadableDataFile(const std::string& path);

// Inserts a copy of `r` before the first result that is not smaller in `order`.
void InsertOrdered(std::vector<ClassErg>& list, const ClassErg& r, ClassErg::Order order);
