/*
 * Turns a formula text and a list of goodlist names into a store of generated isomers. Proposal
 * parses the formula, opens the store, resolves the names through FindGoodlist and passes the
 * paths to the generator, then draws molecules one at a time, converting and storing each. The
 * generator is started with the first goodlist, or with none, before further ones are added.
 * Results go to the report, counters to the progress stream and failures to ErrorLine.
 */
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "gcms/ms_int.h"
#include "handover/msgeninp.h"
#include "kbf/kbf.h"
#include "kernel/convert/kbf_convert.h"
#include "kernel/foundation/dir_entry.h"
#include "kernel/foundation/find_file.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/molecule/molecule.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"
#include "spectra/text_format.h"

namespace {

std::string WithoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

bool ms_int::FindGoodlist(std::string& name) {
  // The search works on a copy, so `name` keeps its old value whenever false is returned.
  std::string found = name;
  if (!FindFileUp(found) || ms_paths.root_dir.empty()) return false;
  // The search climbs parent folders of the working folder; what it finds there must still belong to the
  // installation (links resolved), or a file planted beside it would steer the generator.
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::canonical(found, ec);
  if (ec) return false;
  const std::filesystem::path root = std::filesystem::canonical(ms_paths.root_dir, ec);
  if (ec) return false;
  // The closing slash ends the comparison at a folder boundary: with the root "/opt/ms", a file in
  // "/opt/ms2" does not match.
  const std::string inside = WithoutTrailingSlash(root.string()) + "/";
  if (file.string().compare(0, inside.size(), inside) != 0) return false;
  name = found;
  return true;
}

int ms_int::Proposal(const std::string& name, std::ostream& report, const std::string& formulaText,
                     const std::string& runDir) {
  std::ostream& progress = Progress();
  progress << "Karven" << std::flush;
  atomtab table;
  if (!table.read_default()) {
    spectra_text::ErrorLine("no atom table for the proposal");
    return 0;
  }
  const EmpForm formula(table, formulaText.c_str());
  progress << formula << "\n";

  KBF store;
  store.open(kernel::PathIn(runDir, "ms_35.kbf"), KBF::kRead | KBF::kReadWrite | KBF::kCreate | KBF::kNoPositions);
  if (store.fail() != 0) {
    spectra_text::ErrorLine("can't create kbf-file");
    return 0;
  }

  msgeninp gen;
  gen.run_dir = runDir;
  const auto entry = [](const std::string& path) {
    STRING_TG p(path.c_str());
    DIR_ENTRY_TG u;
    u.Init(p);
    return u;
  };
  if (name.empty()) {
    report << "Initalisieren ohne Goodlist" << std::endl;
    gen.run(formula, table);
  } else {
    std::vector<std::string> parts;
    // "2methyl+5methyl" has its plus at 7, giving "2methyl", then from = 8 gives "5methyl". At
    // least one part is always pushed, so front() is valid.
    for (size_t from = 0;;) {
      const size_t plus = name.find('+', from);
      parts.push_back(name.substr(from, plus == std::string::npos ? std::string::npos : plus - from));
      if (plus == std::string::npos) break;
      from = plus + 1;
    }
    std::string first = parts.front();
    if (!FindGoodlist(first)) {
      // Without the first goodlist there is no run at all: the structures would not be the ones asked for.
      spectra_text::ErrorLine("sub-file not found");
    } else {
      report << (parts.size() == 1 ? "Goodlist: " : "Goodlist :") << first << std::endl;
      gen.run_goodlist(formula, table, entry(first));
      for (size_t i = 1; i < parts.size(); ++i) {
        std::string further = parts[i];
        // Unlike the first goodlist, a further one that is missing is skipped and the run goes on.
        if (!FindGoodlist(further)) {
          spectra_text::ErrorLine("sub-file not found");
          continue;
        }
        report << "Goodlist :" << further << std::endl;
        gen.add_goodlist(entry(further));
      }
    }
  }

  progress << "Starten von KARVEN 4.0" << std::endl;
  MOLECULE molecule;
  Molecule record;
  int generated = 0;
  // The stop request is tested first, so no further molecule is drawn once it is seen; those
  // already stored stay counted.
  while (!StopSeen() && gen.next_molecule(molecule)) {
    ++generated;
    progress << generated << " Isomers generated\r" << std::flush;
    if (Konvert_MOLECULE_to_Molecule(molecule, record)) store.addMolecule(record);
  }
  if (generated == 0) progress << "0 Isomers generated\r";
  progress << "\n";
  // Can be lower than `generated`, which also counts molecules whose conversion failed.
  return static_cast<int>(store.molC());
}
