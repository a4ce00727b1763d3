// Output of a generator run: accepted structures to "karven.out", and the
// steps of filter mode.
#include <cstdio>

#include "kernel/foundation/messages.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/files/molfile.h"

void GEN_DRIVER::FlushOutput() {
  if (!out.ok) return;  // the reason is on record; the run is ending
  if (!out.Flush()) ok = false;
}

bool GEN_DRIVER::WritesOutput() const {
  // Structures of a restricted run are written only when the caller asks for
  // all of them; the aromatic filter and charge splitting restrict nothing.
  const RESTR_MANAGER& r = restr;
  return output_all || !(r.aromaticBondsOn || r.hybridOn || r.fixedOn || r.spruneOn || r.ringCountsOn ||
                         r.bondRestrOn || r.substrListOn || r.subformelOn);
}

void GEN_DRIVER::Accept() {
  if (filter_mode) {
    BufferFilterMol();
    return;
  }
  ++accepted;
  if (sink_ != nullptr) {
    // A worker's structure goes to the run's driver, which writes it. While
    // the run still saves structures, the worker lays it out: the layout
    // costs far more than the record, and the run's driver writes the
    // structures of every worker one after another.
    const bool layOut = sink_->TakeLayOut();
    if (layOut) {
      core.molecule.Calc2DCoordinates();
      // The points go with the structure, not with the record of its pass.
      core.molecule.with_2d = false;
    }
    if (!sink_->Structure(core.molecule, pass_serial_, layOut)) ok = false;
    return;
  }
  if (!WritesOutput() || saved >= save_max) return;
  const bool due = TimerDue(10.0);
  const bool laidOut = workers_ != nullptr && workers_->LaidOut();
  const int32_t before = out.Append(core.molecule, !laidOut);
  if (!out.ok) {
    ok = false;
    AbortRun();
    return;
  }
  if (due || saved < 10 || before == 100) FlushOutput();
  ++saved;
  if (laidOut) ++saved_laid_out;
  if (workers_ != nullptr && saved >= save_max) workers_->LayOut(false);
  if (!ok) AbortRun();
}

void GEN_DRIVER::BufferFilterMol() {
  out.Append(filter_mol, false);
  if (!out.ok) {
    ok = false;
    AbortRun();
    return;
  }
  if (out.Buffered() == 100) FlushOutput();
  if (!ok) AbortRun();
}

bool GEN_DRIVER::NextFiltered() {
  while (sd_pos <= sd_count) {
    if (!ReadMolfile(filter_mol, sd_path.Text(), sd_offsets(KPOS, sd_pos))) {
      // One damaged record costs only itself: the records after it are filtered.
      char text[80];
      std::snprintf(text, sizeof text, "Couldn't read filter\tmolecule Nr. %d\n", static_cast<int>(sd_pos));
      AppendWarningFile(text);
      ++sd_pos;
      continue;
    }
    const bool passed = FinalTest();
    if (!ok) return Fail();
    ++sd_pos;
    if (passed) {
      Accept();
      return true;
    }
  }
  return End();
}
