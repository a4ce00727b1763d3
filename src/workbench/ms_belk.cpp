/*
 * Writes the report into one stream in a fixed order: identity, interpretation, remark, result
 * vector. The interpretation works on a converted copy of the spectrum.
 */
#include "workbench/ms_belk.h"

#include <iostream>
#include <sstream>

#include "gcms/fuzzy.h"
#include "gcms/ms_int.h"
#include "spectra/atomtab.h"
#include "spectra/peak_spectrum.h"
#include "spectra/transpec.h"

MsBelkReport MakeMsBelkReport(const TranSpec& spectrum, atomtab& table, const std::atomic<int>* stop,
                              std::ostream* progress, const std::string& run_dir) {
  MsBelkReport out;
  ::spectrum s;
  s.from_transpec(spectrum, table);
  result r;
  ms_int interpretation(s);
  interpretation.SetProgress(progress);
  interpretation.SetRunDir(run_dir);
  interpretation.SetStop(stop);
  int carbons = 0;
  if (s.formula.NumElements() > 0 && table.has_sym("C")) {
    // Count takes an index one below the number the table gives for the symbol. Without a formula
    // the carbon count passed on stays 0.
    carbons = static_cast<int>(s.formula.Count(table.get_nu_by_sym("C") - 1));
  } else {
    std::cerr << "summenformel nicht gegegeben" << std::endl;
  }
  std::ostringstream report;
  report << "ID: " << spectrum.ident << "; ";
  if (spectrum.hasGcData) report << "RI: " << spectrum.gcData[2] << "; ";
  report << "Name: " << spectrum.name.c_str();
  report << interpretation << "\n";
  interpretation.Interpret(r, report, carbons);
  // A stopped run keeps the text written so far but gets neither remark nor result vector.
  if (interpretation.StopSeen()) {
    out.aborted = true;
    out.text = report.str();
    return out;
  }
  // Drops any fixed or scientific format left on the stream, which would otherwise change how the
  // result vector prints.
  report.unsetf(std::ios::floatfield);
  report << (spectrum.hasGcData ? MsBelkReport::kComplete : MsBelkReport::kIncomplete) << "\n";
  report << "Alkan:" << r << "\n";
  out.text = report.str();
  return out;
}
